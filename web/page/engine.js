// The game on the page's own thread: a module instance of the engine, for the quick calls
// (a new game, a move, undo, the record); the searches run in the worker (analyst.js).

const MOVE_NAMES = ["up", "down", "left", "right"];

// The engine writes ratings with 9 significant digits; they are shown as it wrote them, so a
// rating keeps its source text instead of becoming a number that JavaScript would print anew.
function parseEngineJson(text) {
  return JSON.parse(text, (key, value, context) =>
    key === "rating" && typeof value === "number" ? (context?.source ?? String(value)) : value,
  );
}

// The engine's file defines createTilemindEngine; it is evaluated from the text that the page
// carries, the same text that the worker is built from.
function engineFactory(engineText) {
  return new Function(`${engineText}\nreturn createTilemindEngine;`)();
}

async function loadGame(engineText) {
  const module = await engineFactory(engineText)();
  const bind = (name, argTypes) => {
    const call = module.cwrap(name, "string", argTypes);
    return (...args) => parseEngineJson(call(...args));
  };
  return {
    version: bind("tm_version", []),
    newGame: bind("tm_new_game", ["number"]),
    move: bind("tm_move", ["number", "number", "string"]),
    undo: bind("tm_undo", []),
    state: bind("tm_state", []),
    record: bind("tm_record", []),
    loadRecord: bind("tm_load_record", ["string"]),
  };
}
