#!/usr/bin/env bash
# Builds and runs every test in the Release, Debug, sanitizer and clang++ builds and the
# concurrent tests under ThreadSanitizer, then checks the aarch64 cross build under qemu-user
# against the x86-64 one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
for preset in release debug sanitize tsan clang; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j "$(nproc)"
done
echo "== aarch64"
scripts/cross_check.sh
