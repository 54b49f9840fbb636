#!/bin/bash
# Times the size walk against `du -s -B1` and `gdu -n -s` on one large tree with a warm
# cache, at full core count, 2 threads and 1 thread, and checks that the totals agree.
#
#   SWEEPORA_BUILD_DIR=build bench/run_walk.sh [TREE_DIR]
#
# TREE_DIR is made with make_tree (400,000 files, 20,000 folders) when it does not exist and
# removed at the end unless KEEP_TREE=1. RUNS (default 5) sets the rounds per command.
set -euo pipefail
source "$(dirname "$0")/common.sh"
BIN=$(bench_bin)
TREE=${1:-/tmp/sweepora-bench/walk-tree}
RUNS=${RUNS:-5}
CORES=$(nproc)

made=0
if [ ! -d "$TREE" ]; then
    mkdir -p "$(dirname "$TREE")"
    "$BIN/make_tree" "$TREE" --files 400000 --folders 20000 --seed 1
    made=1
fi
cleanup() { if [ "$made" = 1 ] && [ "${KEEP_TREE:-0}" != 1 ]; then "$BIN/remove_bench" "$TREE" >/dev/null; fi; }
trap cleanup EXIT

# Warm the cache.
du -s -B1 "$TREE" >/dev/null
"$BIN/walk_bench" "$TREE" >/dev/null

# Totals. du counts every folder's own blocks (the top one included) and each hard-linked
# inode once; the walk adds folders as 0 and counts every path. With no hard links in the
# tree: walk = du - (sum of all folders' blocks) = sum of all non-folders' blocks.
ours=$("$BIN/walk_bench" "$TREE" | cut -d' ' -f1)
du_total=$(du -s -B1 "$TREE" | cut -f1)
folders=$(find "$TREE" -type d -printf '%b\n' | awk '{ s += $1 } END { printf "%.0f\n", s * 512 }')
others=$(find "$TREE" ! -type d -printf '%b\n' | awk '{ s += $1 } END { printf "%.0f\n", s * 512 }')
echo "walk total:                 $ours"
echo "du -s -B1:                  $du_total"
echo "du minus all folders:       $((du_total - folders))"
echo "find ! -type d, %b * 512:   $others"
if [ "$ours" != "$others" ] || [ "$ours" != "$((du_total - folders))" ]; then
    echo "MISMATCH" >&2
    exit 1
fi

echo
echo "median of $RUNS runs, commands alternated, $CORES cores"
printf '%-8s %10s %10s %10s %12s %12s\n' threads walk du gdu du/walk gdu/walk
du_times=()
for threads in "$CORES" 2 1; do
    w=(); d=(); g=()
    for ((i = 0; i < RUNS; i++)); do
        w+=("$(seconds "$BIN/walk_bench" "$TREE" --threads "$threads")")
        d+=("$(seconds du -s -B1 "$TREE")")
        g+=("$(seconds env GOMAXPROCS="$threads" gdu -n -s -p -m "$threads" "$TREE")")
    done
    mw=$(median "${w[@]}"); md=$(median "${d[@]}"); mg=$(median "${g[@]}")
    printf '%-8s %10s %10s %10s %12s %12s\n' "$threads" "$mw" "$md" "$mg" "$(ratio "$md" "$mw")" "$(ratio "$mg" "$mw")"
done
