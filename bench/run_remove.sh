#!/bin/bash
# Times removing a 400,000-file tree with the file layer's removal against `rm -rf`, on
# identical copies, on tmpfs (/dev/shm) and on disk (/tmp unless DISK_DIR is set), with a
# warm cache; median of RUNS (default 5) rounds, the order of the two alternating per round.
# PLACES (default "/dev/shm $DISK_DIR") lists the folders to run in.
#
#   SWEEPORA_BUILD_DIR=build bench/run_remove.sh
set -euo pipefail
source "$(dirname "$0")/common.sh"
BIN=$(bench_bin)
RUNS=${RUNS:-5}
FILES=${FILES:-400000}
FOLDERS=${FOLDERS:-20000}
DISK_DIR=${DISK_DIR:-/tmp}

echo "median of $RUNS runs, $FILES files in $FOLDERS folders, $(nproc) cores"
printf '%-28s %10s %10s %10s\n' where ours rm rm/ours
for base in ${PLACES:-/dev/shm $DISK_DIR}; do
    work="$base/sweepora-remove-bench"
    mkdir -p "$work"
    trap 'rm -rf "$work"' EXIT
    o=(); r=()
    for ((i = 0; i < RUNS; i++)); do
        "$BIN/make_tree" "$work/a" --files "$FILES" --folders "$FOLDERS" --seed 7 >/dev/null
        "$BIN/make_tree" "$work/b" --files "$FILES" --folders "$FOLDERS" --seed 7 >/dev/null
        sync
        if ((i % 2 == 0)); then
            o+=("$(seconds "$BIN/remove_bench" "$work/a")")
            r+=("$(seconds rm -rf "$work/b")")
        else
            r+=("$(seconds rm -rf "$work/b")")
            o+=("$(seconds "$BIN/remove_bench" "$work/a")")
        fi
        if [ -e "$work/a" ] || [ -e "$work/b" ]; then
            echo "a tree was left behind in $work" >&2
            exit 1
        fi
    done
    rm -rf "$work"
    mo=$(median "${o[@]}"); mr=$(median "${r[@]}")
    printf '%-28s %10s %10s %10s\n' "$base ($(stat -f -c %T "$base"))" "$mo" "$mr" "$(ratio "$mr" "$mo")"
done
