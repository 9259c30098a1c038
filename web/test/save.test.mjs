// Saving the page's own game: the download is a record that the native review reads, with the
// moves played, who played them and the hint's ratings kept.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchBrowser, openPage, textOf, waitForLoad, waitForTurn } from "./browser.mjs";
import { maskMs, runNative } from "./native.mjs";

// Lets the browser save downloads into `folder`; resolves the next download's file path.
async function captureDownloads(browser, folder) {
  const session = await browser.target().createCDPSession();
  const behavior = { behavior: "allow", downloadPath: folder, eventsEnabled: true };
  await session.send("Browser.setDownloadBehavior", behavior);
  return () =>
    new Promise((resolve, reject) => {
      session.on("Browser.downloadProgress", (event) => {
        if (event.state === "completed") {
          resolve(event.filePath ?? join(folder, readdirSync(folder)[0]));
        }
        if (event.state === "canceled") reject(new Error("the download was cancelled"));
      });
    });
}

describe("saving the page's game", () => {
  let chromium;
  let folder;
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "tilemind-save-"));
    chromium = await launchBrowser();
  });
  after(async () => {
    await chromium.close();
    rmSync(folder, { recursive: true, force: true });
  });

  test("the saved record is read back by tilemind review", async () => {
    const nextDownload = await captureDownloads(chromium.browser, folder);
    const page = await openPage(chromium.browser, "#seed=3");
    // A person's move, a move after a hint, the engine's move, and a move taken back.
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("h");
    await page.waitForSelector("#best-move", { timeout: 60000 });
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("e");
    await waitForTurn(page, 4);
    for (const key of ["ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown"]) {
      await page.keyboard.press(key);
      if ((await textOf(page, "#turn")) === "5") break;
    }
    await waitForTurn(page, 5);
    await page.keyboard.press("u");
    await waitForTurn(page, 4);
    const downloaded = nextDownload();
    await page.click("#save-button");
    const path = await downloaded;
    assert.doesNotMatch(readFileSync(path, "utf8"), /\r/);

    const review = runNative(["review", "--json", path]);
    assert.equal(review.status, 0, review.stderr);
    assert.equal(review.stderr, "");
    const lines = review.stdout
      .split("\r\n")
      .filter((line) => line !== "")
      .map((line) => JSON.parse(line));
    const played = lines
      .filter((line) => "turn" in line)
      .map(({ turn, move, by, computed }) => ({ turn, move, by, computed }));
    assert.deepEqual(played, [
      { turn: 1, move: "right", by: "person", computed: true },
      { turn: 2, move: "down", by: "person", computed: false },
      { turn: 3, move: played[2]?.move, by: "engine", computed: false },
    ]);
    assert.equal(lines[lines.length - 1].summary.seed, 3);

    // And the page replays its own record.
    await (await page.$("#load-input")).uploadFile(path);
    await waitForLoad(page);
    assert.match(await textOf(page, "#replay-title"), /seed 3, 3 turns/);
    // Its first turn keeps no ratings: they are computed when asked, to analyse's figures.
    await page.keyboard.press("h");
    await page.waitForSelector("#best-move", { timeout: 60000 });
    const board = await textOf(page, "#board-hex");
    const native = runNative(["analyse", "--json", board]).stdout.replace(/\r\n$/, "");
    assert.equal(maskMs(await textOf(page, "#hint-json")), maskMs(native));
  });
});
