// The hint: the four moves' ratings as bars, with the figures as the engine wrote them (rating,
// moves tried, cache hits, milliseconds), and the best move.

function createHintView(title, body, jsonView) {
  function row(entry, widest, best) {
    const tr = document.createElement("tr");
    tr.dataset.move = entry.move;
    if (entry.move === best) tr.className = "best";
    const share = widest > 0 ? Math.max(0, Number(entry.rating) / widest) : 0;
    const cells = [
      ["move", entry.move],
      ["bar", ""],
      ["rating", entry.rating],
      ["moves-tried", String(entry.moves_tried)],
      ["cache-hits", String(entry.cache_hits)],
      ["ms", String(entry.ms)],
    ];
    for (const [name, text] of cells) {
      const td = document.createElement("td");
      td.className = name;
      td.textContent = text;
      if (name === "bar") {
        const fill = document.createElement("span");
        fill.className = "fill";
        fill.style.width = `${(share * 100).toFixed(1)}%`;
        td.append(fill);
      }
      tr.append(td);
    }
    return tr;
  }

  function table(analysis) {
    const element = document.createElement("table");
    element.className = "ratings";
    const head = element.createTHead().insertRow();
    for (const name of ["move", "", "rating", "moves tried", "cache hits", "ms"]) {
      const th = document.createElement("th");
      th.textContent = name;
      head.append(th);
    }
    const widest = Math.max(...analysis.ratings.map((entry) => Number(entry.rating)));
    const rows = element.createTBody();
    for (const entry of analysis.ratings) rows.append(row(entry, widest, analysis.best));
    return element;
  }

  function note(text) {
    const p = document.createElement("p");
    p.className = "quiet";
    p.textContent = text;
    return p;
  }

  return {
    // `analysis` is the parsed analysis (ratings as their texts), `text` the engine's line or "".
    show(heading, analysis, text) {
      title.textContent = heading;
      const scores = note(`Current scores: heur ${analysis.heur}, actual ${analysis.actual}`);
      const best = document.createElement("p");
      best.className = "best-move";
      best.id = "best-move";
      best.textContent =
        analysis.best === null ? "No move changes the Board" : `Best move: ${analysis.best}`;
      body.replaceChildren(table(analysis), scores, best);
      jsonView.textContent = text;
    },
    message(heading, text) {
      title.textContent = heading;
      body.replaceChildren(note(text));
      jsonView.textContent = "";
    },
  };
}
