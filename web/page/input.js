// Keys and swipes, turned into the page's commands: the keys of the terminal game, and in a
// replay the keys that step through its turns.

const PLAY_KEYS = {
  ArrowUp: "up", w: "up", W: "up",
  ArrowDown: "down", s: "down", S: "down",
  ArrowLeft: "left", a: "left", A: "left",
  ArrowRight: "right", d: "right", D: "right",
  h: "hint", H: "hint",
  e: "engine", E: "engine",
  " ": "play-on",
  u: "undo", U: "undo",
  "+": "faster", "=": "faster",
  "-": "slower", _: "slower",
};

const REPLAY_KEYS = {
  ArrowLeft: "back", a: "back", A: "back",
  ArrowRight: "forward", d: "forward", D: "forward",
  Home: "first", End: "last",
  PageUp: "back-10", PageDown: "forward-10",
  h: "rate", H: "rate",
  Escape: "close",
};

// Keys held for another key ("+" takes Shift on most keyboards).
const MODIFIER_KEYS = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock"]);

// The shortest swipe that counts as a move, in CSS pixels.
const SWIPE_MIN = 24;

function listenForCommands(swipeArea, isReplay, run) {
  document.addEventListener("keydown", (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const target = event.target;
    if (target instanceof HTMLInputElement && target.type !== "range") return;
    if (target instanceof HTMLSelectElement || target instanceof HTMLTextAreaElement) return;
    const command = (isReplay() ? REPLAY_KEYS : PLAY_KEYS)[event.key];
    if (command !== undefined) {
      event.preventDefault();
      run(command);
    } else if (!MODIFIER_KEYS.has(event.key)) {
      // Any other key still stops the engine playing on; its own use goes ahead.
      run("other");
    }
  });

  let start = null;
  swipeArea.addEventListener("pointerdown", (event) => {
    start = { x: event.clientX, y: event.clientY };
  });
  swipeArea.addEventListener("pointerup", (event) => {
    if (start === null) return;
    const dx = event.clientX - start.x;
    const dy = event.clientY - start.y;
    start = null;
    if (Math.max(Math.abs(dx), Math.abs(dy)) < SWIPE_MIN) return;
    const move = Math.abs(dx) > Math.abs(dy) ? (dx > 0 ? "right" : "left") : dy > 0 ? "down" : "up";
    // In a replay the turns turn like pages: a swipe to the left shows the next one.
    if (!isReplay()) run(move);
    else if (move === "left" || move === "right") run(move === "left" ? "forward" : "back");
  });
  swipeArea.addEventListener("pointercancel", () => {
    start = null;
  });
}
