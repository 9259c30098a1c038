// Playing in the page: keys, swipes and the engine play the game of the native program, move
// by move.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { launchBrowser, openPage, shownFacts, statusText, textOf } from "./browser.mjs";
import { waitForTurn } from "./browser.mjs";
import { assertShows, nativeJsonLines } from "./native.mjs";

const KEYS = {
  up: ["ArrowUp", "w"],
  down: ["ArrowDown", "s"],
  left: ["ArrowLeft", "a"],
  right: ["ArrowRight", "d"],
};

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The turns of the native game of `seed`, cut at `turns` moves: [{turn, board, score, move}].
function nativeTurns(seed, turns) {
  const args = ["--json", "--seed", String(seed), "--turns", String(turns), "--no-wait"];
  return nativeJsonLines(args).filter((line) => "turn" in line);
}

describe("playing in the page", () => {
  let chromium;
  before(async () => {
    chromium = await launchBrowser();
  });
  after(() => chromium.close());

  test("keys (arrows, WASD) play the standard game's first moves as the native one", async () => {
    const turns = nativeTurns(0, 16);
    const page = await openPage(chromium.browser);
    await assertShows(page, turns[0], "the opening");
    for (let i = 0; i + 1 < turns.length; i++) {
      await page.keyboard.press(KEYS[turns[i].move][i % 2]);
      await assertShows(page, turns[i + 1], `after the move of turn ${turns[i].turn}`);
    }
    assert.deepEqual(page.problems, []);
  });

  test("a move that changes nothing is refused and the turn stays", async () => {
    const page = await openPage(chromium.browser);
    const opening = await shownFacts(page);
    // The opening is a 4 above a 2 at the top left: neither up nor left moves a tile.
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("a");
    assert.deepEqual(await shownFacts(page), opening);
    assert.match(await statusText(page), /left changes nothing/);
  });

  test("undo takes a move back and the same move draws the same tile again", async () => {
    const turns = nativeTurns(0, 3);
    const page = await openPage(chromium.browser);
    for (const turn of turns) await page.keyboard.press(KEYS[turn.move][0]);
    await page.keyboard.press("u");
    await assertShows(page, turns[2], "after one undo");
    await page.keyboard.press("u");
    await page.keyboard.press("u");
    await assertShows(page, turns[0], "back at the opening");
    await page.keyboard.press("u");
    assert.match(await statusText(page), /Nothing to take back/);
    await page.keyboard.press(KEYS[turns[0].move][1]);
    await assertShows(page, turns[1], "the first move played again");
  });

  test("#seed=N opens the game of seed N", async () => {
    const turns = nativeTurns(7, 2);
    const page = await openPage(chromium.browser, "#seed=7");
    await assertShows(page, turns[0], "the opening of seed 7");
    await page.keyboard.press(KEYS[turns[0].move][0]);
    await assertShows(page, turns[1], "after its first move");
    // A new game from the fragment, edited in the address bar.
    await page.evaluate(() => {
      location.hash = "#seed=0";
    });
    await waitForTurn(page, 1);
    await page.waitForFunction(() => document.getElementById("seed").textContent === "0");
    await assertShows(page, nativeTurns(0, 1)[0], "the standard game again");
  });

  test("e plays the engine's move and space plays on until a key stops it", async () => {
    const turns = nativeTurns(0, 60);
    const page = await openPage(chromium.browser);
    await page.keyboard.press("e");
    await waitForTurn(page, 2);
    await assertShows(page, turns[1], "after the engine's move");
    await page.select("#pace", "0");
    await page.keyboard.press(" ");
    await waitForTurn(page, 12, { orLater: true, timeout: 120000 });
    await page.keyboard.press("u");
    const stoppedAt = (await shownFacts(page)).turn;
    // The key stopped the engine and did nothing else: no move taken back, none played after.
    await pause(300);
    assert.equal((await shownFacts(page)).turn, stoppedAt);
    assert.ok(stoppedAt < turns.length, `the engine went on to turn ${stoppedAt}, past the prefix`);
    await assertShows(page, turns[stoppedAt - 1], "where the engine stopped");
    assert.deepEqual(page.problems, []);
  });

  test("a search in flight is cancelled by the next move, the hint follows the Board", async () => {
    const turns = nativeTurns(0, 2);
    const page = await openPage(chromium.browser);
    // A Board that takes the engine a while, asked for and left in flight.
    await page.$eval("#analyse-input", (input) => {
      input.value = "0x3434434334343403";
      input.form.requestSubmit();
    });
    await page.keyboard.press(KEYS[turns[0].move][0]);
    await assertShows(page, turns[1], "the move was played at once");
    // Time enough for that search to end, were it not cancelled: its figures never show.
    await pause(2000);
    assert.equal(await textOf(page, "#hint-json"), "");
    await page.keyboard.press("h");
    await page.waitForSelector("#best-move", { timeout: 60000 });
    assert.equal(await textOf(page, "#hint-title"), `Hint for ${turns[1].board}`);
    assert.ok((await textOf(page, "#hint-json")).startsWith(`{"board":"${turns[1].board}"`));
  });

  test("a swipe over the grid plays a move", async () => {
    const turns = nativeTurns(0, 2);
    const page = await openPage(chromium.browser);
    const box = await (await page.$("#grid-frame")).boundingBox();
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
    const [dx, dy] = { up: [0, -1], down: [0, 1], left: [-1, 0], right: [1, 0] }[turns[0].move];
    await page.mouse.move(x, y);
    await page.mouse.down();
    await page.mouse.move(x + dx * 120, y + dy * 120, { steps: 5 });
    await page.mouse.up();
    await assertShows(page, turns[1], "after the swipe");
  });
});
