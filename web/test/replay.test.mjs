// Replaying a record in the page: the native program's --json trace, loaded by the file picker
// or dropped on the page, shows the Board of every turn by slider, step keys and #turn=N.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchBrowser, openPage, shownCells, shownFacts, statusText, textOf } from "./browser.mjs";
import { waitForLoad } from "./browser.mjs";
import { assertShows, boardCells, nativePath, runNative } from "./native.mjs";

const TURNS = 40;

async function loadByPicker(page, path) {
  await (await page.$("#load-input")).uploadFile(path);
  await waitForLoad(page);
}

// The native review of `name` run in `folder`, so that its messages name the file as the page does.
const reviewIn = (folder, name) =>
  spawnSync(nativePath, ["review", name], { cwd: folder, encoding: "utf8" });

const setSlider = (page, index) =>
  page.$eval(
    "#replay-slider",
    (slider, value) => {
      slider.value = String(value);
      slider.dispatchEvent(new Event("input"));
    },
    index,
  );

describe("replaying a record", () => {
  let chromium;
  let folder;
  let tracePath;
  let traceLines;
  let turns;
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "tilemind-replay-"));
    tracePath = join(folder, "trace.jsonl");
    const run = runNative(["--json", "--turns", String(TURNS), "--no-wait"]);
    assert.equal(run.status, 0, run.stderr);
    writeFileSync(tracePath, run.stdout);
    traceLines = run.stdout.split("\r\n").filter((line) => line !== "");
    turns = traceLines.map((line) => JSON.parse(line)).filter((line) => "turn" in line);
    chromium = await launchBrowser();
  });
  after(async () => {
    await chromium.close();
    rmSync(folder, { recursive: true, force: true });
  });

  test("the step keys go through every turn of the trace, and the slider to any", async () => {
    const page = await openPage(chromium.browser);
    await loadByPicker(page, tracePath);
    assert.equal(await page.$eval("#replay-slider", (slider) => slider.max), String(TURNS));
    await assertShows(page, turns[0], "the first turn shown");
    for (let i = 1; i < TURNS; i++) {
      await page.keyboard.press(i % 2 ? "ArrowRight" : "d");
      await assertShows(page, turns[i], `stepped to turn ${i + 1}`);
    }
    // The last frame is the position after the last move: the result's Board.
    await page.keyboard.press("End");
    const result = JSON.parse(traceLines[traceLines.length - 1]);
    assert.deepEqual(await shownCells(page), boardCells(result.board));
    assert.equal((await shownFacts(page)).turn, TURNS + 1);
    await page.keyboard.press("ArrowLeft");
    await assertShows(page, turns[TURNS - 1], "a step back from the end");
    for (const index of [17, 3, 29, 0]) {
      await setSlider(page, index);
      await assertShows(page, turns[index], `the slider at ${index}`);
    }
    await page.keyboard.press("PageDown");
    await assertShows(page, turns[10], "ten turns on");
    assert.deepEqual(page.problems, []);
  });

  test("#turn=N shows turn N, set before or after the record is loaded", async () => {
    const page = await openPage(chromium.browser, "#turn=23");
    await loadByPicker(page, tracePath);
    await assertShows(page, turns[22], "#turn=23 given before the record");
    await page.evaluate(() => {
      location.hash = "#turn=8";
    });
    await page.waitForFunction(() => document.getElementById("turn").textContent === "8");
    await assertShows(page, turns[7], "#turn=8 set afterwards");
    // The slider writes the turn shown into the address.
    await setSlider(page, 30);
    assert.equal(await page.evaluate(() => location.hash), "#turn=31");
  });

  test("a turn's ratings are the record's own", async () => {
    const page = await openPage(chromium.browser, "#turn=12");
    await loadByPicker(page, tracePath);
    const shown = await page.$$eval("#hint-body tbody td.rating", (cells) =>
      cells.map((cell) => cell.textContent),
    );
    const line = traceLines.find((text) => text.startsWith('{"turn":12,'));
    assert.deepEqual(
      shown,
      [...line.matchAll(/"rating":([^,]+),/g)].map((match) => match[1]),
    );
    assert.match(await textOf(page, "#hint-title"), /kept in the record/);
  });

  test("play goes on from the turn shown, or from the record's end", async () => {
    const page = await openPage(chromium.browser, "#turn=10");
    await loadByPicker(page, tracePath);
    await page.click("#replay-play");
    assert.equal(await page.$eval("#replay-panel", (panel) => panel.hidden), true);
    await assertShows(page, turns[9], "play from turn 10");
    const key = { up: "ArrowUp", down: "ArrowDown", left: "ArrowLeft", right: "ArrowRight" };
    await page.keyboard.press(key[turns[9].move]);
    await assertShows(page, turns[10], "the record's move of turn 10 played again");
    await loadByPicker(page, tracePath);
    await page.keyboard.press("Escape");
    const result = JSON.parse(traceLines[traceLines.length - 1]);
    assert.deepEqual(await shownCells(page), boardCells(result.board));
    await page.keyboard.press("u");
    await assertShows(page, turns[TURNS - 1], "the record's last move taken back");
  });

  test("a record dropped on the page is replayed, and its seed becomes the page's", async () => {
    const page = await openPage(chromium.browser, "#seed=5");
    await page.evaluate((content) => {
      const data = new DataTransfer();
      data.items.add(new File([content], "dropped.jsonl"));
      const drop = new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true });
      document.body.dispatchEvent(drop);
    }, readFileSync(tracePath, "utf8"));
    await waitForLoad(page);
    await assertShows(page, turns[0], "the dropped record's first turn");
    assert.match(await textOf(page, "#replay-title"), /dropped\.jsonl: seed 0, 40 turns/);
    assert.equal(await page.$eval("#seed-input", (input) => input.value), "0");
  });

  test("a last line cut short is left out with the reader's warning", async () => {
    const cutPath = join(folder, "cut.jsonl");
    const text = readFileSync(tracePath, "utf8");
    writeFileSync(cutPath, text.slice(0, text.length - 40));
    const native = reviewIn(folder, "cut.jsonl");
    assert.equal(native.status, 0);
    const page = await openPage(chromium.browser);
    await loadByPicker(page, cutPath);
    assert.equal(`tilemind: review: ${await statusText(page)}\n`, native.stderr);
    // The result line was the one cut: the last frame is the position after the last move.
    await page.keyboard.press("End");
    const result = JSON.parse(traceLines[traceLines.length - 1]);
    assert.deepEqual(await shownCells(page), boardCells(result.board));
  });

  test("a record that does not replay is refused with the reader's message", async () => {
    const lines = readFileSync(tracePath, "utf8").split("\r\n");
    lines[4] = lines[4].replace(/"board":"0x[0-9a-f]+"/, '"board":"0x1"');
    const badPath = join(folder, "bad.jsonl");
    writeFileSync(badPath, lines.join("\r\n"));
    const native = reviewIn(folder, "bad.jsonl");
    assert.equal(native.status, 2);
    const page = await openPage(chromium.browser);
    await loadByPicker(page, badPath);
    const shown = await statusText(page);
    assert.match(shown, /^bad\.jsonl: line 5: /);
    assert.equal(`tilemind: review: ${shown}\n`, native.stderr);
    assert.equal(await page.$eval("#replay-panel", (panel) => panel.hidden), true);
  });
});
