#!/usr/bin/env bash
# The cross builds, run under qemu-user, against the x86-64 Release build: the first turns of
# the game (the trace with the milliseconds masked) and the search signature must be identical.
#   scripts/cross_check.sh [TURNS] [TARGET...]
# TURNS defaults to 1000 (about a minute under qemu); the targets to aarch64, riscv64 and s390x
# (big-endian), whose emulators run at the same time.
set -euo pipefail
cd "$(dirname "$0")/.."
turns=1000
targets=()
for arg in "$@"; do
    case "$arg" in
    aarch64 | riscv64 | s390x) targets+=("$arg") ;;
    *[!0-9]* | '')
        echo "usage: scripts/cross_check.sh [TURNS] [aarch64|riscv64|s390x...]" >&2
        exit 2
        ;;
    *) turns=$arg ;;
    esac
done
[ ${#targets[@]} -gt 0 ] || targets=(aarch64 riscv64 s390x)

for preset in release "${targets[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target tilemind signature
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

first_turns() {
    "$@" --turns "$turns" --no-wait </dev/null | sed -E 's/in [0-9]+ ms/in # ms/'
}
emulated() {
    local target=$1
    shift
    qemu-"$target" -L /usr/"$target"-linux-gnu "$@"
}

start=$(date +%s)
first_turns build/release/tilemind >"$out/x86_64.txt" &
build/release/bench/signature >"$out/x86_64.sig" &
for target in "${targets[@]}"; do
    first_turns emulated "$target" build/"$target"/tilemind >"$out/$target.txt" &
    emulated "$target" build/"$target"/bench/signature >"$out/$target.sig" &
done
wait
seconds=$(($(date +%s) - start))

status=0
if ! tail -n 1 "$out/x86_64.txt" | grep -q "^Stopped after $turns turns"; then
    echo "cross check: the x86-64 program did not play $turns turns" >&2
    status=1
fi
for target in "${targets[@]}"; do
    if ! cmp -s "$out/x86_64.txt" "$out/$target.txt"; then
        echo "cross check: $target: the traces of the first $turns turns differ:" >&2
        diff "$out/x86_64.txt" "$out/$target.txt" | head -20 >&2 || true
        status=1
    fi
    if ! cmp -s "$out/x86_64.sig" "$out/$target.sig"; then
        echo "cross check: $target: the search signatures differ: $(cat "$out/x86_64.sig")" \
            "(x86-64) against $(cat "$out/$target.sig")" >&2
        status=1
    fi
done
if [ "$status" -eq 0 ]; then
    echo "cross check: ${targets[*]} under qemu and x86-64 agree on the first $turns turns and" \
        "on the signature ($(cat "$out/x86_64.sig")) in ${seconds} s"
fi
exit "$status"
