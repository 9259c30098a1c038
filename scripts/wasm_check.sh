#!/usr/bin/env bash
# The WebAssembly build under node against the native Release build, byte for byte with the
# milliseconds masked: the web page's engine's tm_analyse against `tilemind analyse --json` over
# the Boards that the search's figures are pinned on and a few hundred more (the Boards of five
# games' first turns, and random fills drawn from a fixed generator); the engine's own games
# against the program's (its record of a game that it plays with its hints is the program's
# trace; a person's record, taken back and hinted in places, is read by `tilemind review`; a
# trace of the program loaded into the engine gives the same Boards and writes itself back);
# and the program itself built for node against the native one.
#   scripts/wasm_check.sh [RANDOM_BOARDS]      (default 200)
set -euo pipefail
cd "$(dirname "$0")/.."
random_boards=${1:-200}
case "$random_boards" in
*[!0-9]* | '')
    echo "usage: scripts/wasm_check.sh [RANDOM_BOARDS]" >&2
    exit 2
    ;;
esac

for preset in release wasm; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target tilemind tilemind_engine signature
done
native=build/release/tilemind
engine() { node scripts/wasm_engine.js "$@"; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mask() { sed -E 's/"ms":[0-9]+/"ms":#/g; s/in [0-9]+ ms/in # ms/' "$@"; }
status=0
differ() {
    echo "wasm check: $1" >&2
    diff "$2" "$3" | head -10 >&2 || true
    status=1
}
start=$(date +%s)

# The pinned Boards: the signature's and the game-spread set's, one a line in their sources, and
# those that the search's and the chooser's tests rate.
{
    grep -hoE '^ +0x[0-9a-fA-F]+,$' bench/signature_set.cpp bench/game_spread.h | tr -d ' ,'
    printf '%s\n' 0x0000001200210312 0x1212212112122121
} >"$out/pinned.txt"
pinned=$(wc -l <"$out/pinned.txt")
# The Boards of the first 40 turns of five games.
for seed in 1 2 3 4 5; do
    "$native" --json --seed "$seed" --turns 40 </dev/null |
        grep -oE '^\{"turn":[0-9]+,"score":[0-9]+,"penalty":[0-9]+,"board":"0x[0-9a-f]+"' |
        grep -oE '0x[0-9a-f]+'
done >"$out/games.txt"
# Random fills: each cell empty or a rank from 1 to 11, from a fixed linear congruential generator.
awk -v n="$random_boards" 'BEGIN {
    s = 12345
    for (i = 0; i < n; ++i) {
        b = ""
        for (k = 0; k < 16; ++k) {
            s = (s * 1103515245 + 12345) % 2147483648
            r = int(s / 65536) % 16
            b = sprintf("%x", r < 5 ? 0 : r - 4) b
        }
        sub(/^0+/, "", b)
        print "0x" (b == "" ? "0" : b)
    }
}' >"$out/random.txt"
cat "$out/pinned.txt" "$out/games.txt" "$out/random.txt" >"$out/boards.txt"
boards=$(wc -l <"$out/boards.txt")

"$native" analyse --json - <"$out/boards.txt" | tr -d '\r' | mask >"$out/native.txt"
engine analyse <"$out/boards.txt" | mask >"$out/engine.txt"
[ "$(wc -l <"$out/native.txt")" -eq "$boards" ] || differ "native analyse gave too few lines" /dev/null /dev/null
cmp -s "$out/native.txt" "$out/engine.txt" ||
    differ "tm_analyse differs from analyse --json" "$out/native.txt" "$out/engine.txt"
node build/wasm/tilemind.js analyse --json - <"$out/boards.txt" | tr -d '\r' | mask >"$out/program.txt"
cmp -s "$out/native.txt" "$out/program.txt" ||
    differ "analyse --json under node differs" "$out/native.txt" "$out/program.txt"

# The program and the signature built for node.
cmp -s <(build/release/bench/signature) <(node build/wasm/bench/signature.js) ||
    differ "the signature differs under node" <(build/release/bench/signature) <(node build/wasm/bench/signature.js)
for run in "--seed 3 --turns 30 --no-wait" "--json --seed 7 --turns 30"; do
    # shellcheck disable=SC2086
    cmp -s <("$native" $run </dev/null | mask) <(node build/wasm/tilemind.js $run </dev/null | mask) ||
        differ "tilemind $run differs under node" /dev/null /dev/null
done

# The engine plays the game of seed 9 with its hints: its record is the program's trace of that
# game (without the trace's result line, as the game goes on), and review reads it.
engine play 9 60 >"$out/play.jsonl"
"$native" --json --seed 9 --turns 60 </dev/null | tr -d '\r' | sed '$d' >"$out/trace.jsonl"
cmp -s <(mask "$out/trace.jsonl") <(mask "$out/play.jsonl") ||
    differ "the engine's record of seed 9 is not the program's trace" "$out/trace.jsonl" "$out/play.jsonl"
"$native" review "$out/play.jsonl" >/dev/null || differ "review refuses the engine's record" /dev/null /dev/null

# A person's game of seed 4, with moves that change nothing and moves taken back: review reads it.
engine person 4 0123012u30213u0u0113201302013201320132012031 >"$out/person.jsonl"
"$native" review "$out/person.jsonl" >"$out/review.txt" ||
    differ "review refuses the engine's record of a person's game" /dev/null /dev/null
# Its review under node: the losses' fixed decimals as the native ones.
node build/wasm/tilemind.js review "$out/person.jsonl" >"$out/review_node.txt"
cmp -s "$out/review.txt" "$out/review_node.txt" ||
    differ "review differs under node" "$out/review.txt" "$out/review_node.txt"

# A trace of the program, loaded: every turn's Board and the last one as the trace has them, and
# its record the trace itself (the result line of a game stopped at its turn limit left out).
"$native" --json --seed 11 --turns 50 </dev/null >"$out/trace11.jsonl"
engine load "$out/trace11.jsonl" >"$out/loaded.txt"
tr -d '\r' <"$out/trace11.jsonl" | grep -oE '"board":"0x[0-9a-f]+"' | grep -oE '0x[0-9a-f]+' >"$out/trace11.boards"
head -n 51 "$out/loaded.txt" >"$out/loaded.boards"
cmp -s "$out/trace11.boards" "$out/loaded.boards" ||
    differ "the loaded trace's Boards differ" "$out/trace11.boards" "$out/loaded.boards"
cmp -s <(tr -d '\r' <"$out/trace11.jsonl" | sed '$d') <(tail -n +52 "$out/loaded.txt") ||
    differ "the loaded trace's record is not the trace" <(tr -d '\r' <"$out/trace11.jsonl" | sed '$d') <(tail -n +52 "$out/loaded.txt")

seconds=$(($(date +%s) - start))
if [ "$status" -eq 0 ]; then
    echo "wasm: $boards Boards identical ($pinned pinned, $(wc -l <"$out/games.txt") of games," \
        "$random_boards random), the engine's games and records agree with the program's, in ${seconds} s"
fi
exit "$status"
