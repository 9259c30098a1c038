// The engine's figures in the page: the hint and the analyses equal the native program's, byte
// for byte, the milliseconds apart.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { analyseInPage, launchBrowser, openPage, textOf } from "./browser.mjs";
import { maskMs, runNative } from "./native.mjs";

function nativeAnalysis(board) {
  const run = runNative(["analyse", "--json", board]);
  assert.equal(run.status, 0, run.stderr);
  return run.stdout.replace(/\r\n$/, "");
}

// The four rows of the hint panel as the page shows them.
const shownRatings = (page) =>
  page.$$eval("#hint-body table.ratings tbody tr", (rows) =>
    rows.map((row) => {
      const text = (name) => row.querySelector(`td.${name}`).textContent;
      return {
        move: text("move"),
        rating: text("rating"),
        moves_tried: text("moves-tried"),
        cache_hits: text("cache-hits"),
      };
    }),
  );

// The same figures from the native line as its text writes them, no number read and written again.
const RATING =
  /\{"move":"(\w+)","rating":([^,]+),"moves_tried":(\d+),"cache_hits":(\d+),"ms":\d+\}/g;
const nativeRatings = (line) =>
  [...line.matchAll(RATING)].map(([, move, rating, moves_tried, cache_hits]) => ({
    move,
    rating,
    moves_tried,
    cache_hits,
  }));

describe("the engine's figures in the page", () => {
  let chromium;
  let page;
  before(async () => {
    chromium = await launchBrowser();
    page = await openPage(chromium.browser);
  });
  after(() => chromium.close());

  test("the hint for the opening shows every figure of analyse 0x10002", async () => {
    const native = nativeAnalysis("0x10002");
    await page.keyboard.press("h");
    await page.waitForSelector("#best-move", { timeout: 60000 });
    assert.equal(await textOf(page, "#hint-title"), "Hint for 0x10002");
    const want = nativeRatings(native);
    assert.equal(want.length, 4);
    assert.deepEqual(await shownRatings(page), want);
    const best = JSON.parse(native).best;
    assert.equal(await textOf(page, "#best-move"), `Best move: ${best}`);
    assert.equal(await textOf(page, "#hint-body tr.best td.move"), best);
    assert.equal(maskMs(await textOf(page, "#hint-json")), maskMs(native));
  });

  // Hard and easy Boards, both Board syntaxes, the highest tile and a Board where nothing moves.
  const boards = [
    "0x3434434334343403",
    "2 0 0 0 4 0 0 0 0 0 0 0 0 0 0 0",
    "2,4,8,16/32,64,128,256/512,1024,2048,4096/0,0,0,0",
    "0xf000000000000121",
    "0x1212212112122121",
  ];
  for (const board of boards) {
    test(`analysing ${board} in the page gives the native JSON line`, async () => {
      assert.equal(maskMs(await analyseInPage(page, board)), maskMs(nativeAnalysis(board)));
    });
  }

  test("a Board that does not read shows the engine's message", async () => {
    const run = runNative(["analyse", "--json", "0x12345678901234567"]);
    assert.equal(run.status, 2);
    const shown = JSON.parse(await analyseInPage(page, "0x12345678901234567"));
    assert.ok(shown.error.length > 0);
    assert.ok(run.stderr.includes(shown.error), `${run.stderr} does not hold ${shown.error}`);
    assert.equal(await textOf(page, "#hint-body"), shown.error);
  });
});
