// The grid: 16 cells in four rows, each showing its tile's number as text and coloured by
// rank, with the move's slide drawn by copies of the tiles that glide over the grid.

// How long a tile takes to glide to its place, in milliseconds.
const SLIDE_MS = 110;

function tileText(rank) {
  return rank === 0 ? "" : String(2 ** rank);
}

function createBoardView(frame, grid, ghosts) {
  frame.style.setProperty("--slide-ms", `${SLIDE_MS}ms`);
  const cells = [];
  for (let row = 0; row < 4; row++) {
    const rowElement = document.createElement("div");
    rowElement.setAttribute("role", "row");
    for (let column = 0; column < 4; column++) {
      const cell = document.createElement("div");
      cell.setAttribute("role", "gridcell");
      cell.dataset.row = String(row + 1);
      cell.dataset.column = String(column + 1);
      rowElement.append(cell);
      cells.push(cell);
    }
    grid.append(rowElement);
  }

  let shown = null;
  let finishSlide = null;
  const reducedMotion = window.matchMedia?.("(prefers-reduced-motion: reduce)");

  function paint(cell, rank, extra) {
    const text = tileText(rank);
    cell.textContent = text;
    cell.className = `cell ${rank === 0 ? "empty" : `rank-${rank} digits-${text.length}`} ${extra}`;
    cell.setAttribute(
      "aria-label",
      `row ${cell.dataset.row}, column ${cell.dataset.column}: ${rank === 0 ? "empty" : text}`,
    );
  }

  function glide(previous, move, newTile, after) {
    const { steps, merged } = slidePlan(previous, move);
    frame.classList.add("sliding");
    const copies = steps.map(({ from, to, rank }) => {
      const copy = document.createElement("div");
      const text = tileText(rank);
      copy.className = `ghost rank-${rank} digits-${text.length}`;
      copy.textContent = text;
      copy.style.left = `${cells[from].offsetLeft}px`;
      copy.style.top = `${cells[from].offsetTop}px`;
      ghosts.append(copy);
      const dx = cells[to].offsetLeft - cells[from].offsetLeft;
      const dy = cells[to].offsetTop - cells[from].offsetTop;
      return { copy, dx, dy };
    });
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        for (const { copy, dx, dy } of copies) copy.style.transform = `translate(${dx}px, ${dy}px)`;
      }),
    );
    const done = () => {
      clearTimeout(timer);
      finishSlide = null;
      ghosts.replaceChildren();
      frame.classList.remove("sliding");
      after(merged, newTile);
    };
    // Two frames pass before the glide starts.
    const timer = setTimeout(done, SLIDE_MS + 35);
    finishSlide = done;
  }

  return {
    // Shows `ranks`; `move` (a MoveCode) animates the slide from the Board shown before it.
    show(ranks, { move = -1, newTile = -1 } = {}) {
      finishSlide?.();
      const previous = shown;
      shown = ranks.slice();
      const marks = (merged, placed) =>
        ranks.forEach((rank, i) =>
          paint(cells[i], rank, i === placed ? "new" : merged.has(i) ? "merged" : ""),
        );
      // The cells hold the new Board at once, for whoever reads it; the copies only draw the way.
      marks(new Set(), -1);
      if (move < 0 || previous === null || reducedMotion?.matches) {
        if (newTile >= 0) paint(cells[newTile], ranks[newTile], "new");
        return;
      }
      glide(previous, move, newTile, marks);
    },
  };
}
