#!/bin/bash
# The peak resident memory of a walk of 1,000,000 files (50,000 folders), from
# /usr/bin/time -v. The tree is made below /tmp (or the folder given) and removed afterwards.
#
#   SWEEPORA_BUILD_DIR=build bench/run_memory.sh [DIR]
set -euo pipefail
source "$(dirname "$0")/common.sh"
BIN=$(bench_bin)
TREE=${1:-/tmp/sweepora-bench}/million
mkdir -p "$(dirname "$TREE")"
trap '"$BIN/remove_bench" "$TREE" >/dev/null || rm -rf "$TREE"' EXIT
"$BIN/make_tree" "$TREE" --files 1000000 --folders 50000 --seed 3
for threads in "$(nproc)" 1; do
    /usr/bin/time -v "$BIN/walk_bench" "$TREE" --threads "$threads" 2>/tmp/sweepora-bench-time.txt
    echo "threads $threads: $(grep 'Maximum resident set size' /tmp/sweepora-bench-time.txt)"
done
rm -f /tmp/sweepora-bench-time.txt
