// The tests' browser: Debian's Chromium, headless, from a fresh profile, with the built page
// opened from file://; and the page read back the way a script reads it, from the grid's text.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { pathToFileURL, fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

export const repoRoot = resolve(fileURLToPath(new URL("../..", import.meta.url)));
export const pagePath = process.env.TILEMIND_PAGE ?? join(repoRoot, "build/web/tilemind.html");

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), "tilemind-chromium-"));
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${profile}`,
    "--window-size=1100,760",
  ];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args,
    defaultViewport: { width: 1100, height: 760 },
  });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens the page (with `fragment`, e.g. "#seed=3") and waits for its engine to be ready.
export async function openPage(browser, fragment = "") {
  const page = await browser.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(String(error)));
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  page.problems = problems;
  await page.goto(pathToFileURL(pagePath).href + fragment);
  await page.waitForFunction(() => document.body.dataset.ready !== undefined, { timeout: 60000 });
  const ready = await page.evaluate(() => document.body.dataset.ready);
  if (ready !== "true") {
    throw new Error(`the page did not start: ${await statusText(page)} ${problems.join("; ")}`);
  }
  return page;
}

export const textOf = (page, selector) => page.$eval(selector, (element) => element.textContent);

export const statusText = (page) => textOf(page, "#status");

// The Board as the page shows it: the 16 cells' texts ("" for an empty cell), row by row.
export const shownCells = (page) =>
  page.$$eval('#grid [role="gridcell"]', (cells) => cells.map((cell) => cell.textContent));

export const shownFacts = (page) =>
  page.evaluate(() => ({
    turn: Number(document.getElementById("turn").textContent),
    score: document.getElementById("score").textContent,
    board: document.getElementById("board-hex").textContent,
  }));

// Waits until the page shows turn `turn`, or a turn from `turn` on with `orLater`.
export const waitForTurn = (page, turn, { orLater = false, timeout = 60000 } = {}) =>
  page.waitForFunction(
    (want, later) => {
      const shown = Number(document.getElementById("turn").textContent);
      return later ? shown >= want : shown === want;
    },
    { timeout },
    turn,
    orLater,
  );

// Waits until a record loaded by the page is shown for replay, or refused.
export const waitForLoad = (page) =>
  page.waitForFunction(
    () =>
      !document.getElementById("replay-panel").hidden ||
      /line \d+/.test(document.getElementById("status").textContent),
    { timeout: 60000 },
  );

// Asks the page's "Analyse a Board" for `boardText`; resolves to the analysis line it shows.
export async function analyseInPage(page, boardText) {
  await page.$eval(
    "#analyse-input",
    (input, text) => {
      document.getElementById("hint-json").textContent = "";
      input.value = text;
      input.form.requestSubmit();
    },
    boardText,
  );
  await page.waitForFunction(() => document.getElementById("hint-json").textContent !== "", {
    timeout: 120000,
  });
  return textOf(page, "#hint-json");
}
