// The page's commands over the game: moves, hints, the engine playing, undo, new games, records
// loaded for replay and the page's own game saved.

// The waits of the terminal game between the engine's moves, in milliseconds.
const PACES = [0, 25, 50, 100, 200, 350, 500, 800, 1200, 2000];
const DEFAULT_PACE = 500;

const byId = (id) => document.getElementById(id);

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function startPage() {
  const status = byId("status");
  const say = (text) => {
    status.textContent = text;
  };
  const engineText = byId("engine-source").textContent;
  const game = await loadGame(engineText);
  const analyst = createAnalyst(`${engineText}\n${byId("worker-source").textContent}`);
  const board = createBoardView(byId("grid-frame"), byId("grid"), byId("ghosts"));
  const hintView = createHintView(byId("hint-title"), byId("hint-body"), byId("hint-json"));

  const pace = byId("pace");
  for (const ms of PACES) {
    const name = ms === 0 ? "no wait" : `${ms} ms`;
    pace.add(new Option(name, String(ms), false, ms === DEFAULT_PACE));
  }
  const playOnButton = byId("play-on-button");
  const undoButton = byId("undo-button");

  function showPosition(position, animation = {}) {
    byId("seed").textContent = String(position.seed);
    byId("turn").textContent = String(position.turn);
    byId("score").textContent = position.score;
    byId("board-hex").textContent = position.board;
    byId("game-over").hidden = !position.over;
    board.show(position.cells, animation);
  }

  const replay = createReplay(
    {
      panel: byId("replay-panel"),
      title: byId("replay-title"),
      slider: byId("replay-slider"),
      move: byId("replay-move"),
    },
    showPosition,
    hintView,
    analyst,
    say,
  );

  let state = null;
  // The hint of the Board shown: {board, text, analysis}, kept with the move played from it.
  let hint = null;
  // A token per run of "play on"; null while the engine is not playing on.
  let playingOn = null;

  // The play's buttons, which a replay puts aside until it is closed.
  const playButtons = ["hint-button", "engine-button", "play-on-button"].map(byId);

  function showState(animation) {
    showPosition(state, animation);
    for (const button of playButtons) button.disabled = false;
    undoButton.disabled = !state.can_undo;
  }

  function showHint() {
    hintView.show(`Hint for ${hint.board}`, hint.analysis, hint.text);
  }

  function clearHint() {
    hint = null;
    hintView.message("Hint", "Press h for the engine's ratings of the four moves.");
  }

  // The hint being computed: {board, promise}, so that h and e pressed meanwhile wait for it.
  let asking = null;

  function askHint() {
    const board = state.board;
    hintView.message(`Hint for ${board}`, "Rating…");
    const promise = analyst.analyse(board).then((text) => {
      const analysis = parseEngineJson(text);
      if ("error" in analysis) throw new Error(analysis.error);
      if (state.board !== board) throw new Cancelled();
      hint = { board, text, analysis };
      showHint();
      return hint;
    });
    asking = { board, promise };
    promise
      .catch(() => {})
      .finally(() => {
        if (asking?.promise === promise) asking = null;
      });
    return promise;
  }

  // Resolves to the hint of the Board shown, asking the worker when there is none yet.
  function currentHint() {
    if (hint !== null && hint.board === state.board) return Promise.resolve(hint);
    if (asking !== null && asking.board === state.board) return asking.promise;
    return askHint();
  }

  function engineFailed(error) {
    if (error instanceof Cancelled) return;
    stopPlayingOn();
    say(`The engine failed: ${error.message}`);
  }

  function play(code, byEngine) {
    const kept = hint !== null && hint.board === state.board ? hint.text : "";
    const next = game.move(code, byEngine ? 1 : 0, kept);
    if (!next.moved) {
      say(`${MOVE_NAMES[code]} changes nothing`);
      return false;
    }
    analyst.cancel();
    state = next;
    clearHint();
    showState({ move: code, newTile: state.new_tile });
    if (state.over) say(`Game over at turn ${state.turn}, score ${state.score}`);
    else say(`${byEngine ? "The engine played" : "You played"} ${MOVE_NAMES[code]}`);
    return true;
  }

  async function engineMove() {
    try {
      const { analysis } = await currentHint();
      if (analysis.best === null) say("No move changes the Board");
      else play(MOVE_NAMES.indexOf(analysis.best), true);
    } catch (error) {
      engineFailed(error);
    }
  }

  function stopPlayingOn() {
    if (playingOn === null) return;
    playingOn = null;
    analyst.cancel();
    playOnButton.setAttribute("aria-pressed", "false");
  }

  async function playOn() {
    const token = {};
    playingOn = token;
    playOnButton.setAttribute("aria-pressed", "true");
    say("The engine plays on; any key stops it");
    try {
      while (playingOn === token && !state.over) {
        const { analysis } = await currentHint();
        if (playingOn !== token || analysis.best === null) break;
        play(MOVE_NAMES.indexOf(analysis.best), true);
        await sleep(Number(pace.value));
      }
    } catch (error) {
      engineFailed(error);
    }
    if (playingOn === token) stopPlayingOn();
  }

  function undo() {
    const next = game.undo();
    if (next.turn === state.turn) {
      say("Nothing to take back");
      return;
    }
    analyst.cancel();
    state = next;
    clearHint();
    showState();
    say(`Took back a move: turn ${state.turn}`);
  }

  function newGame(seed) {
    stopPlayingOn();
    replay.close();
    analyst.cancel();
    state = game.newGame(seed);
    byId("seed-input").value = String(seed);
    clearHint();
    showState();
    say(`The game of seed ${seed}`);
  }

  function changePace(step) {
    const at = PACES.indexOf(Number(pace.value));
    pace.value = String(PACES[Math.min(Math.max(at + step, 0), PACES.length - 1)]);
    say(`Wait between the engine's moves: ${pace.selectedOptions[0].text}`);
  }

  function runPlayCommand(command) {
    if (command === "faster" || command === "slower") {
      changePace(command === "faster" ? -1 : 1);
      return;
    }
    // As in the terminal game, a key while the engine plays on stops it and does nothing else.
    if (playingOn !== null) {
      stopPlayingOn();
      clearHint();
      say("The engine stopped");
      return;
    }
    const code = MOVE_NAMES.indexOf(command);
    if (code >= 0) play(code, false);
    else if (command === "hint") currentHint().catch(engineFailed);
    else if (command === "engine") engineMove();
    else if (command === "play-on") playOn();
    else if (command === "undo") undo();
  }

  function closeReplay(atTurn) {
    // The record is the game now: it goes on from its end, or from the turn shown.
    while (atTurn !== undefined && state.turn > atTurn && state.can_undo) state = game.undo();
    replay.close();
    clearHint();
    showState();
    writeFragment({ seed: state.seed });
    say(`Playing on from turn ${state.turn} of the record`);
  }

  function run(command) {
    if (!replay.isOpen()) runPlayCommand(command);
    else if (command === "close") closeReplay();
    else if (command === "hint") replay.run("rate");
    else if (["engine", "play-on", "undo"].includes(command)) say("Close the replay to play");
    else replay.run(command);
  }

  function loadRecord(text, name, failure) {
    if (text === null) {
      say(`${name}: ${failure.message}`);
      return;
    }
    stopPlayingOn();
    const loaded = game.loadRecord(text);
    if (!loaded.ok) {
      say(`${name}: ${loaded.error}`);
      return;
    }
    state = loaded.state;
    // The loaded game is now the one played on: its seed is the one a new game starts from.
    byId("seed-input").value = String(loaded.seed);
    clearHint();
    for (const button of [...playButtons, undoButton]) button.disabled = true;
    const turns = loaded.turns.length;
    const title = `${name}: seed ${loaded.seed}, ${turns} turn${turns === 1 ? "" : "s"}`;
    replay.open(loaded, title, readFragment(location.hash).turn);
    say(loaded.warning ? `${name}: ${loaded.warning}` : `Loaded ${name}`);
  }

  const clicks = {
    "hint-button": "hint",
    "engine-button": "engine",
    "play-on-button": "play-on",
    "undo-button": "undo",
    "replay-first": "first",
    "replay-back": "back",
    "replay-forward": "forward",
    "replay-last": "last",
    "replay-rate": "rate",
  };
  for (const [id, command] of Object.entries(clicks)) {
    byId(id).addEventListener("click", (event) => {
      event.currentTarget.blur();
      run(command);
    });
  }
  byId("replay-close").addEventListener("click", () => closeReplay());
  byId("replay-play").addEventListener("click", () => closeReplay(replay.turn()));
  byId("save-button").addEventListener("click", (event) => {
    event.currentTarget.blur();
    downloadText(game.record().record, `tilemind-seed-${state.seed}-turn-${state.turn}.jsonl`);
    say(`Saved the record of the game to turn ${state.turn}`);
  });
  byId("new-game").addEventListener("submit", (event) => {
    event.preventDefault();
    const seed = Number(byId("seed-input").value);
    if (!Number.isInteger(seed) || seed < 0 || seed > SEED_LIMIT) {
      say(`A seed is a whole number from 0 to ${SEED_LIMIT}`);
      return;
    }
    byId("seed-input").blur();
    newGame(seed);
    writeFragment({ seed });
  });
  byId("analyse-form").addEventListener("submit", async (event) => {
    event.preventDefault();
    const asked = byId("analyse-input").value.trim();
    hintView.message(`Analysis of ${asked}`, "Rating…");
    try {
      const text = await analyst.analyse(asked);
      const analysis = parseEngineJson(text);
      if ("error" in analysis) hintView.message(`Analysis of ${asked}`, analysis.error);
      else hintView.show(`Analysis of ${analysis.board}`, analysis, text);
      byId("hint-json").textContent = text;
    } catch (error) {
      engineFailed(error);
    }
  });
  listenForCommands(byId("grid-frame"), () => replay.isOpen(), run);
  listenForRecordFiles(byId("load-input"), document.body, loadRecord);
  window.addEventListener("hashchange", () => {
    const { seed, turn } = readFragment(location.hash);
    if (turn !== undefined && replay.isOpen()) {
      replay.showTurn(turn);
      return;
    }
    // An address edited to the game already shown, at its opening, starts nothing new.
    if (seed !== undefined && (replay.isOpen() || seed !== state.seed || state.turn > 1)) {
      newGame(seed);
    }
  });

  newGame(readFragment(location.hash).seed ?? 0);
  document.body.dataset.ready = "true";
  say(`Ready: the game of seed ${state.seed} (tilemind ${game.version().version})`);
}

startPage().catch((error) => {
  byId("status").textContent = `The page could not start: ${error.message}`;
  document.body.dataset.ready = "failed";
});
