// Puts the page together as one file that works from file://: the style, the scripts and the
// engine (its WebAssembly inside it) inline, nothing fetched when it runs.
//   node web/page/assemble.mjs ENGINE_JS OUTPUT_HTML
import { readFileSync, writeFileSync, mkdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const read = (name) => readFileSync(join(here, name), "utf8");

// The page's scripts in the order they build on each other; one script, one scope.
const SCRIPTS = [
  "engine.js",
  "analyst.js",
  "slide.js",
  "board_view.js",
  "hint_view.js",
  "input.js",
  "fragment.js",
  "record_files.js",
  "replay.js",
  "main.js",
];

const [enginePath, outputPath] = process.argv.slice(2);
if (enginePath === undefined || outputPath === undefined) {
  console.error("usage: node web/page/assemble.mjs ENGINE_JS OUTPUT_HTML");
  process.exit(2);
}

// Text inside a script element ends at "</script" and turns odd after "<!--": such text cannot
// be carried inline as it is.
function inline(name, text) {
  if (/<\/script|<!--/i.test(text)) {
    console.error(`assemble: ${name} holds "</script" or "<!--" and cannot be put inline`);
    process.exit(1);
  }
  return text;
}

const script = `"use strict";\n(() => {\n${SCRIPTS.map(read).join("\n")}\n})();`;
const parts = {
  style: read("style.css"),
  engine: inline(enginePath, readFileSync(enginePath, "utf8")),
  worker: inline("worker.js", read("worker.js")),
  script: inline("the page's script", script),
};
const page = read("index.html").replace(/\/\*@(\w+)@\*\//g, (marker, name) => {
  if (!(name in parts)) {
    console.error(`assemble: index.html names an unknown part ${marker}`);
    process.exit(1);
  }
  return parts[name];
});
mkdirSync(dirname(outputPath), { recursive: true });
writeFileSync(outputPath, page);
