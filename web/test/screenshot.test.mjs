// The README's picture of the page, taken when TILEMIND_SCREENSHOT names the file to write: the
// engine plays the standard game on for a while, then the hint of the Board it stopped at.
import { test } from "node:test";
import { launchBrowser, openPage, waitForTurn } from "./browser.mjs";

const target = process.env.TILEMIND_SCREENSHOT;

const skip = target === undefined && "TILEMIND_SCREENSHOT is not set";

test("the page's screenshot", { skip }, async () => {
  const chromium = await launchBrowser();
  try {
    const page = await openPage(chromium.browser);
    await page.select("#pace", "0");
    await page.keyboard.press(" ");
    await waitForTurn(page, 800, { orLater: true, timeout: 300000 });
    await page.keyboard.press("x");
    await page.select("#pace", "500");
    await page.keyboard.press("h");
    await page.waitForSelector("#best-move", { timeout: 60000 });
    // The last move's tiles settle before the picture.
    await new Promise((resolve) => setTimeout(resolve, 500));
    await page.screenshot({ path: target, fullPage: true });
  } finally {
    await chromium.close();
  }
});
