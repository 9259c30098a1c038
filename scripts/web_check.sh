#!/usr/bin/env bash
# Tests the web page in headless Chromium against the native program: builds the Release
# program and the page, installs the tests' driver (puppeteer-core, from the committed lock
# file) and runs web/test. TILEMIND_SCREENSHOT=FILE also writes the README's picture of the page.
set -euo pipefail
# The picture's path is the caller's, and the tests run in web/test.
if [ -n "${TILEMIND_SCREENSHOT:-}" ]; then
    TILEMIND_SCREENSHOT=$(realpath -m -- "$TILEMIND_SCREENSHOT")
    export TILEMIND_SCREENSHOT
fi
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release >&2
scripts/web.sh >&2
(cd web/test && npm ci --no-audit --no-fund --loglevel=error >&2)
cd web/test
node --test
