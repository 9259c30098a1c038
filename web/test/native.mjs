// The native program as a subprocess, and its turns set against what the page shows.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { join } from "node:path";
import { repoRoot, shownCells, shownFacts } from "./browser.mjs";

export const nativePath = process.env.TILEMIND_BIN ?? join(repoRoot, "build/release/tilemind");

export function runNative(args, input) {
  return spawnSync(nativePath, args, { input, encoding: "utf8", maxBuffer: 64 << 20 });
}

// The JSON lines that the program prints, parsed.
export function nativeJsonLines(args) {
  const out = execFileSync(nativePath, args, { encoding: "utf8", maxBuffer: 64 << 20 });
  return out.split("\r\n").filter((line) => line !== "").map((line) => JSON.parse(line));
}

// The cells' texts of a Board value ("0x10002": cell 0 in the lowest 4 bits, its tile's exponent).
export function boardCells(hex) {
  const digits = hex.slice(2).padStart(16, "0");
  return [...digits].reverse().map((digit) => {
    const rank = parseInt(digit, 16);
    return rank === 0 ? "" : String(2 ** rank);
  });
}

// An analysis line with its milliseconds, which differ from run to run, written as 0.
export const maskMs = (line) => line.replace(/"ms":\d+/g, '"ms":0');

// Asserts that the page shows the native trace's `turn`: its cells, number, score and Board.
export async function assertShows(page, turn, message) {
  assert.deepEqual(await shownCells(page), boardCells(turn.board), message);
  const facts = { turn: turn.turn, score: String(turn.score), board: turn.board };
  assert.deepEqual(await shownFacts(page), facts, message);
}
