// The address's fragment: `#seed=N` opens the game of seed N, `#turn=N` shows turn N of a
// loaded record. Both may be given, `#seed=3&turn=12`.

const SEED_LIMIT = 4294967295;

function readFragment(hash) {
  const found = {};
  for (const part of hash.replace(/^#/, "").split("&")) {
    const match = /^(seed|turn)=(\d{1,10})$/.exec(part);
    if (match === null) continue;
    const value = Number(match[2]);
    if (match[1] === "seed" && value <= SEED_LIMIT) found.seed = value;
    if (match[1] === "turn" && value >= 1) found.turn = value;
  }
  return found;
}

// Sets the fragment without a hashchange event, which only the person's own edits should raise.
function writeFragment(fields) {
  const parts = Object.entries(fields).map(([name, value]) => `${name}=${value}`);
  history.replaceState(null, "", `${location.pathname}${location.search}#${parts.join("&")}`);
}
