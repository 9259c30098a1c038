#!/usr/bin/env bash
# The whole game on many CPUs against one thread, with the load held steady: the one-thread game
# on one CPU and, beside it, the all-threads game played again and again on each set of CPUs
# given, for as long as the one thread plays. A run that would end after the one thread counts
# for nothing, so that every run counted and the one thread met the same load all along (the
# host's cores slow each other, so a one-thread game that played its last part alone would be
# quicker than it is beside the others).
#   scripts/scaling.sh [--turns N] [--binary FILE] ONE_CPU CPUS...
#   scripts/scaling.sh 0 1,2 3-6 7-14
# Prints a Markdown table on standard output: for each set, the runs counted, their mean wall and
# CPU time, and these against the one thread's; the per-run figures and the CPU tally go to
# standard error. Fails when a trace (milliseconds masked) differs from the one thread's.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: scripts/scaling.sh [--turns N] [--binary FILE] ONE_CPU CPUS..." >&2
    exit 2
}
binary=build/release/tilemind
extra=()
while [ $# -gt 0 ]; do
    case "$1" in
    --turns)
        [ $# -ge 2 ] || usage
        extra=(--turns "$2")
        shift 2
        ;;
    --binary)
        [ $# -ge 2 ] || usage
        binary=$2
        shift 2
        ;;
    -*) usage ;;
    *) break ;;
    esac
done
[ $# -ge 2 ] || usage
[ -x "$binary" ] || {
    echo "scripts/scaling.sh: no program at $binary (build the release preset first)" >&2
    exit 1
}
[ -x /usr/bin/time ] || {
    echo "scripts/scaling.sh: needs /usr/bin/time (Debian's package time)" >&2
    exit 1
}
one_cpu=$1
shift

work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

# How many CPUs a taskset list such as 0,3-6 names.
count_cpus() {
    local n=0 part
    IFS=, read -ra parts <<<"$1"
    for part in "${parts[@]}"; do
        if [[ $part == *-* ]]; then n=$((n + ${part#*-} - ${part%-*} + 1)); else n=$((n + 1)); fi
    done
    echo "$n"
}

# One game into out_prefix.md5 (its trace, milliseconds masked), .time ("wall user sys rss_kb",
# from time(1)) and .err (its CPU tally).
play() { # out_prefix cpus [options...]
    local out=$1 cpus=$2
    shift 2
    TILEMIND_CPU_TALLY=1 /usr/bin/time -f "%e %U %S %M" -o "$out.time" \
        taskset -c "$cpus" "$binary" --no-wait "${extra[@]}" "$@" </dev/null 2>"$out.err" |
        sed 's/in [0-9]* ms/in ms/' | md5sum | cut -d' ' -f1 >"$out.md5"
}

play "$work/one" "$one_cpu" --threads 1 &
one_pid=$!
sets=("$@")
loops=()
for k in "${!sets[@]}"; do
    (
        i=0
        while kill -0 "$one_pid" 2>/dev/null; do
            i=$((i + 1))
            play "$work/set$k.$i" "${sets[$k]}"
            # Counted only if the one thread was still playing when this run ended.
            if kill -0 "$one_pid" 2>/dev/null; then echo "$i" >>"$work/set$k.counted"; fi
        done
    ) &
    loops+=($!)
done
wait "$one_pid" || {
    echo "scripts/scaling.sh: the one-thread game failed: $(tail -n 1 "$work/one.err")" >&2
    exit 1
}
for k in "${!loops[@]}"; do
    wait "${loops[$k]}" || {
        echo "scripts/scaling.sh: a game on CPUs ${sets[$k]} failed" >&2
        exit 1
    }
done

read -r one_wall one_user one_sys one_rss <"$work/one.time"
one_cpu_s=$(awk -v u="$one_user" -v s="$one_sys" 'BEGIN { printf "%.1f", u + s }')
want=$(cat "$work/one.md5")
status=0
echo "| CPUs | runs counted | whole game (mean) | against 1 CPU | CPU time (mean) | against 1 CPU | peak RSS |"
echo "|---|---|---|---|---|---|---|"
awk -v w="$one_wall" -v c="$one_cpu_s" -v r="$one_rss" -v cpu="$one_cpu" \
    'BEGIN { printf "| 1 (`--threads 1`, CPU %s) | 1 | %.1f s | 1 | %.1f s | 1 | %.1f MB |\n", cpu, w, c, r / 1000 }'
for k in "${!sets[@]}"; do
    for f in "$work"/set"$k".*.md5; do
        if [ "$(cat "$f")" != "$want" ]; then
            echo "scripts/scaling.sh: the trace of $(basename "$f" .md5) on CPUs ${sets[$k]} differs from the one thread's" >&2
            status=1
        fi
    done
    label="$(count_cpus "${sets[$k]}") (${sets[$k]})"
    if [ ! -s "$work/set$k.counted" ]; then
        echo "| $label | 0 (every run outlasted the one thread) | | | | | |"
        continue
    fi
    while read -r i; do
        echo "CPUs ${sets[$k]}, run $i: $(cat "$work/set$k.$i.time"); $(grep 'cpu seconds' "$work/set$k.$i.err" || true)" >&2
        cat "$work/set$k.$i.time"
    done <"$work/set$k.counted" | awk -v w="$one_wall" -v c="$one_cpu_s" -v set="$label" '
        { n++; wall += $1; cpu += $2 + $3; if ($4 > rss) rss = $4 }
        END {
            printf "| %s | %d | %.1f s | %.2f× | %.1f s | %.2f× | %.1f MB |\n",
                set, n, wall / n, w / (wall / n), cpu / n, (cpu / n) / c, rss / 1000
        }'
done
exit $status
