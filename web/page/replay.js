// A loaded record, turn by turn: the turn slider, the step keys, and each turn's ratings (the
// record's own when it keeps them, otherwise computed when asked).

function moveCode(move) {
  return typeof move === "number" ? move : MOVE_NAMES.indexOf(move);
}

// One frame per turn of the record, and one more for the position after its last move.
function replayFrames(loaded) {
  const frames = loaded.turns.map((turn) => ({ ...turn, move: moveCode(turn.move), text: "" }));
  const end = loaded.state;
  const last = frames[frames.length - 1];
  if (last === undefined || end.turn > last.turn) {
    const { turn, board, cells, score, over } = end;
    frames.push({ turn, board, cells, score, over, move: -1, by: null, analysis: null, text: "" });
  }
  return frames;
}

function createReplay(ui, showPosition, hintView, analyst, say) {
  let frames = [];
  let index = 0;
  let seed = 0;

  function describe(frame) {
    if (frame.move >= 0) return `Turn ${frame.turn}: ${MOVE_NAMES[frame.move]}, by the ${frame.by}`;
    if (frame.over) return `Turn ${frame.turn}: game over`;
    return `Turn ${frame.turn}: the position after the record's last move`;
  }

  function showRatings(frame) {
    if (frame.analysis !== null && frame.analysis !== undefined) {
      const kept = frame.text === "" ? " (kept in the record)" : "";
      hintView.show(`Ratings of turn ${frame.turn}${kept}`, frame.analysis, frame.text);
    } else {
      const none = "The record keeps no ratings for this turn: press h or Rate this turn.";
      hintView.message(`Ratings of turn ${frame.turn}`, none);
    }
  }

  function show(to, { animate = false } = {}) {
    analyst.cancel();
    const next = Math.min(Math.max(to, 0), frames.length - 1);
    const step = animate && next === index + 1 ? frames[index].move : -1;
    index = next;
    const frame = frames[index];
    showPosition({ seed, ...frame }, { move: step });
    ui.slider.value = String(index);
    ui.slider.setAttribute("aria-valuetext", `turn ${frame.turn}`);
    ui.move.textContent = describe(frame);
    showRatings(frame);
    writeFragment({ turn: frame.turn });
  }

  async function rate() {
    const frame = frames[index];
    if (frame.analysis !== null && frame.analysis !== undefined) return;
    hintView.message(`Ratings of turn ${frame.turn}`, "Rating…");
    try {
      const text = await analyst.analyse(frame.board);
      const analysis = parseEngineJson(text);
      if ("error" in analysis) throw new Error(analysis.error);
      frame.analysis = analysis;
      frame.text = text;
      if (frames[index] === frame) showRatings(frame);
    } catch (error) {
      if (!(error instanceof Cancelled)) say(`The engine failed: ${error.message}`);
    }
  }

  ui.slider.addEventListener("input", () => show(Number(ui.slider.value)));

  return {
    // `loaded` is the answer of tm_load_record; `turn` the turn to show first, if any.
    open(loaded, title, turn) {
      frames = replayFrames(loaded);
      seed = loaded.seed;
      index = 0;
      ui.slider.max = String(frames.length - 1);
      ui.title.textContent = title;
      ui.panel.hidden = false;
      this.showTurn(turn ?? frames[0].turn);
    },
    close() {
      analyst.cancel();
      ui.panel.hidden = true;
      frames = [];
    },
    isOpen: () => frames.length > 0,
    showTurn(turn) {
      const found = frames.findIndex((frame) => frame.turn >= turn);
      show(found < 0 ? frames.length - 1 : found);
    },
    // The turn shown, for playing on from it.
    turn: () => frames[index].turn,
    run(command) {
      if (command === "back") show(index - 1);
      else if (command === "forward") show(index + 1, { animate: true });
      else if (command === "first") show(0);
      else if (command === "last") show(frames.length - 1);
      else if (command === "back-10") show(index - 10);
      else if (command === "forward-10") show(index + 10);
      else if (command === "rate") rate();
    },
  };
}
