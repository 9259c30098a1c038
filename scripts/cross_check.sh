#!/usr/bin/env bash
# The aarch64 cross build, run under qemu-user, against the x86-64 Release build: the first
# turns of the game (the trace with the milliseconds masked) and the search signature must be
# identical.
#   scripts/cross_check.sh [TURNS]    TURNS defaults to 1000, about a minute under qemu
set -euo pipefail
cd "$(dirname "$0")/.."
turns=${1:-1000}
emulator=(qemu-aarch64 -L /usr/aarch64-linux-gnu)

for preset in release aarch64; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target tilemind signature
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

first_turns() {
    "$@" --turns "$turns" --no-wait </dev/null | sed -E 's/in [0-9]+ ms/in # ms/'
}

start=$(date +%s)
first_turns build/release/tilemind >"$out/x86_64.txt" &
first_turns "${emulator[@]}" build/aarch64/tilemind >"$out/aarch64.txt" &
build/release/bench/signature >"$out/x86_64.sig" &
"${emulator[@]}" build/aarch64/bench/signature >"$out/aarch64.sig" &
wait
seconds=$(($(date +%s) - start))

status=0
if ! tail -n 1 "$out/x86_64.txt" | grep -q "^Stopped after $turns turns"; then
    echo "cross check: the x86-64 program did not play $turns turns" >&2
    status=1
fi
if ! cmp -s "$out/x86_64.txt" "$out/aarch64.txt"; then
    echo "cross check: the traces of the first $turns turns differ:" >&2
    diff "$out/x86_64.txt" "$out/aarch64.txt" | head -20 >&2 || true
    status=1
fi
if ! cmp -s "$out/x86_64.sig" "$out/aarch64.sig"; then
    echo "cross check: the search signatures differ: $(cat "$out/x86_64.sig") (x86-64) against" \
        "$(cat "$out/aarch64.sig") (aarch64)" >&2
    status=1
fi
if [ "$status" -eq 0 ]; then
    echo "cross check: aarch64 under qemu and x86-64 agree on the first $turns turns and on the" \
        "signature ($(cat "$out/x86_64.sig")) in ${seconds} s"
fi
exit "$status"
