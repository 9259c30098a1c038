#!/usr/bin/env bash
# Builds and runs every test in the Release, Debug, sanitizer and clang++ builds and the
# concurrent tests under ThreadSanitizer; then checks that a study's shards played on a real
# (one-node) Slurm cluster merge into the table of one run, that scripts/play.sh writes on
# standard output the program's own trace and nothing else, and the aarch64, riscv64 and s390x
# cross builds under qemu-user against the x86-64 one, the WebAssembly build under node, and the
# web page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
for preset in release debug sanitize tsan clang; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j "$(nproc)"
done
echo "== slurm"
scripts/slurm_check.sh
echo "== play"
play_out=$(mktemp)
trap 'rm -f "$play_out"' EXIT
scripts/play.sh --seed 3 --turns 5 --no-wait </dev/null >"$play_out"
mask() { sed -E 's/in [0-9]+ ms/in # ms/' "$@"; }
if ! cmp -s <(mask "$play_out") <(build/release/tilemind --seed 3 --turns 5 --no-wait </dev/null | mask); then
    echo "scripts/play.sh: its standard output is not the program's trace" >&2
    exit 1
fi
echo "scripts/play.sh: standard output is the trace alone"
echo "== aarch64, riscv64, s390x"
scripts/cross_check.sh
echo "== wasm"
scripts/wasm_check.sh
echo "== web"
scripts/web_check.sh
