#!/usr/bin/env bash
# Builds the Release program and plays one game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release --target tilemind
exec build/release/tilemind
