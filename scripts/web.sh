#!/usr/bin/env bash
# Builds the web page: the engine compiled to WebAssembly (preset wasm) and the page's sources
# (web/page/) put together as one file, build/web/tilemind.html, that works opened from a file.
# Everything but the page's path and size goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
exec 3>&1 1>&2

scripts/setup.sh web
cmake --preset wasm >/dev/null
cmake --build --preset wasm --target tilemind_engine
page=build/web/tilemind.html
node web/page/assemble.mjs build/wasm/web/tilemind_engine.js "$page"
echo "$page $(stat -c %s "$page") bytes" >&3
