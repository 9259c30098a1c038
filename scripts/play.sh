#!/usr/bin/env bash
# Installs what playing needs, builds the program alone (no tests, no benchmarks) and runs it
# with the arguments given: `scripts/play.sh` plays the standard game, `scripts/play.sh --seed 3`
# another. Set-up and build print on standard error only, so that standard output is the trace,
# byte for byte as tilemind writes it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh play
cmake --preset play >&2
cmake --build --preset play >&2
exec build/play/tilemind "$@"
