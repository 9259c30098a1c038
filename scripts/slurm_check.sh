#!/usr/bin/env bash
# The study across machines, on a real Slurm: a one-node cluster on this machine runs a 4-task
# array of short games (scripts/slurm/games.sbatch), `tilemind tally` merges the shards, and the
# table must equal one local `games` run over the same seeds (the wall-clock lines apart). Every
# daemon it starts is stopped again. Needs root, slurm-wlm and munge (scripts/setup.sh test).
set -euo pipefail
cd "$(dirname "$0")/.."
program=$PWD/build/release/tilemind
[ -x "$program" ] || { echo "slurm check: build the release preset first" >&2; exit 1; }

dir=$(mktemp -d)
# munged wants every folder above its socket open to all.
chmod 755 "$dir"
source scripts/slurm/local_cluster.sh
trap 'stop_cluster; rm -rf "$dir"' EXIT
start=$(date +%s)
start_cluster "$dir/cluster"

tasks=4 per_task=3 turns=20
sbatch --wait --quiet --array=0-$((tasks - 1)) --chdir="$dir" --output="$dir/task-%a.out" \
    --export=ALL,GAMES_PER_TASK=$per_task,FIRST_SEED=1,OUT_DIR="$dir/study",TURNS=$turns,TILEMIND="$program" \
    scripts/slurm/games.sbatch
"$program" tally "$dir"/study/*.jsonl >"$dir/tally.txt"
"$program" games $((tasks * per_task)) --seed 1 --turns $turns >"$dir/games.txt"

# The wall-clock figures differ from run to run; every other line must be the same.
table() { sed -n '/^games /,$p' "$1" | grep -vE '^(turns per second|moves tried per second|wall time)'; }
if ! diff <(table "$dir/tally.txt") <(table "$dir/games.txt") >&2; then
    echo "slurm check: the merged table of the shards is not the table of one run" >&2
    exit 1
fi
echo "slurm check: $tasks tasks of $per_task games merged into the table of one run in" \
    "$(($(date +%s) - start)) s"
