#!/usr/bin/env bash
# One shard of a study on a Slurm cluster: array task I plays the seeds
# FIRST_SEED + I * GAMES_PER_TASK onwards, GAMES_PER_TASK of them, into a record file of its own,
# $OUT_DIR/seeds-<first>.jsonl. Resubmitting a task resumes it: the seeds its file holds are
# not played again. Then `tilemind tally $OUT_DIR/*.jsonl` makes the table of them all.
#
#   sbatch --array=0-99 --export=ALL,GAMES_PER_TASK=10 scripts/slurm/games.sbatch
#
# GAMES_PER_TASK (default 10), FIRST_SEED (1), OUT_DIR (study), TURNS (empty: whole games) and
# TILEMIND (the program, default tilemind on the PATH) come from the environment.
#SBATCH --job-name=tilemind-games
#SBATCH --cpus-per-task=1
#SBATCH --output=tilemind-games-%A_%a.out
set -euo pipefail

task=${SLURM_ARRAY_TASK_ID:?"run as an array job: sbatch --array=0-N"}
games=${GAMES_PER_TASK:-10}
first=$((${FIRST_SEED:-1} + task * games))
out_dir=${OUT_DIR:-study}
turns=()
[ -z "${TURNS:-}" ] || turns=(--turns "$TURNS")

mkdir -p "$out_dir"
exec "${TILEMIND:-tilemind}" games "$games" --seed "$first" "${turns[@]}" \
    --threads "${SLURM_CPUS_PER_TASK:-1}" --out "$out_dir/seeds-$first.jsonl" --resume
