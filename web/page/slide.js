// Where each tile of a Board goes in a move, for the animation alone: the Board shown after the
// move is always the engine's, so a slip here could only make a tile glide to the wrong place.

// The four cells of each line, starting at the edge that the move pushes towards.
function slideLines(move) {
  const lines = [];
  for (let i = 0; i < 4; i++) {
    const line = [];
    for (let j = 0; j < 4; j++) {
      if (move === 0) line.push(j * 4 + i);
      else if (move === 1) line.push((3 - j) * 4 + i);
      else if (move === 2) line.push(i * 4 + j);
      else line.push(i * 4 + 3 - j);
    }
    lines.push(line);
  }
  return lines;
}

// [{from, to, rank}] for every tile of `cells`, and the cells where two tiles merged.
function slidePlan(cells, move) {
  const steps = [];
  const merged = new Set();
  for (const line of slideLines(move)) {
    let target = -1;
    let open = false; // the tile at line[target] may still take a tile of its rank
    for (const cell of line) {
      const rank = cells[cell];
      if (rank === 0) continue;
      if (open && cells[steps[steps.length - 1].from] === rank) {
        steps.push({ from: cell, to: line[target], rank });
        merged.add(line[target]);
        open = false;
      } else {
        target++;
        steps.push({ from: cell, to: line[target], rank });
        open = true;
      }
    }
  }
  return { steps, merged };
}
