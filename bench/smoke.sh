#!/usr/bin/env bash
# A smoke run of every benchmark on a tiny input, as part of ./test: each must do the work it
# times (exit 0 and its result line), whatever the time it prints. Speed is never checked here.
#
#   bench/smoke.sh BENCH_BIN_DIR
set -euo pipefail
bin=$1
work=$(mktemp -d /tmp/sweepora-bench-smoke-XXXXXX)
trap 'rm -rf "$work"' EXIT
# The cleans below see a process table and a settings folder of their own: a browser running on
# the machine, or the user's keep list, changes nothing here.
mkdir -p "$work/proc" "$work/config"
export SWEEPORA_PROCESS_TABLE="$work/proc" XDG_CONFIG_HOME="$work/config"
fail() { echo "FAIL: $*" >&2; exit 1; }
expect() {  # expect PATTERN OUTPUT NAME
    grep -q -E -- "$1" <<<"$2" || fail "$3 printed no line matching '$1':"$'\n'"$2"
}

mkdir -p "$work/home"
out=$("$bin/make_tree" "$work/home/tree" --files 300 --folders 20 --seed 3)
expect '^300 files in 20 folders' "$out" make_tree

out=$("$bin/walk_bench" "$work/home/tree")
want=$(find "$work/home/tree" ! -type d -printf '%b\n' | awk '{ s += $1 * 512 } END { print s }')
expect "^$want bytes in [0-9.]+ s$" "$out" walk_bench

out=$("$bin/remove_bench" "$work/home/tree" --home "$work/home") || fail "remove_bench: $out"
expect '^Removed in [0-9.]+ s$' "$out" remove_bench
[ ! -e "$work/home/tree" ] || fail "remove_bench left the tree"
[ -d "$work/home" ] || fail "remove_bench removed the home"

out=$("$bin/history_removal_bench" 2000 20 "$work") || fail "history_removal_bench: $out"
expect '^same rows yes$' "$out" history_removal_bench

out=$("$bin/keep_cookies_bench" 2000 5 1 "$work") || fail "keep_cookies_bench: $out"
expect "^kept rows are the kept sites': yes$" "$out" keep_cookies_bench
out=$(SWEEPORA_BENCH_NO_REFERENCE=1 "$bin/keep_list_bench" 200 1000 "$work" 1) || fail "keep_list_bench: $out"
expect '^kept 500 of 1000 hosts, as expected: yes$' "$out" keep_list_bench
out=$("$bin/forget_bench" make "$work/forget" 2000 300) || fail "forget_bench: $out"
out=$("$bin/forget_bench" run "$work/forget") || fail "forget_bench: $out"
expect '^entries removed: .* \(3 of 300 cache entries' "$out" forget_bench
expect '^forgot forgotten.example in [0-9.]+ s$' "$out" forget_bench
out=$("$bin/session_bomb" "$work/bomb.jsonlz4" bomb 30000) || fail "session_bomb: $out"
expect '^[0-9]+ bytes decoding to 300[0-9]{2} bytes$' "$out" session_bomb
"$bin/start_floor" || fail "start_floor exited $?"
out=$("$bin/walk_bench" "$work/home/tree-a" "$work/home/tree-b" 2>&1 || true)
expect '^0 bytes in [0-9.]+ s$' "$out" "walk_bench of missing paths"

# The synthetic home, scanned, and one walk of two folders.
here=$(cd "$(dirname "$0")" && pwd)
out=$(SWEEPORA_BUILD_DIR="$bin/.." "$here/make_home.sh" "$work/linux-home" --files 400)
expect '^[0-9]+ files in [0-9]+ folders below ' "$out" make_home.sh
out=$("$bin/../src/sweepora" scan --layout linux --home "$work/linux-home")
for category in Chromium Firefox System; do
    expect "^\[x\] $category " "$out" "the scan of make_home.sh's home"
done
want=$(find "$work/linux-home/.cache" "$work/linux-home/.mozilla" ! -type d -printf '%b\n' | awk '{ s += $1 * 512 } END { print s }')
out=$("$bin/walk_bench" "$work/linux-home/.cache" "$work/linux-home/.mozilla")
expect "^$want bytes in [0-9.]+ s$" "$out" "walk_bench of two folders"

# Every comparison of the whole run prints its line (the cold runs would empty the machine's
# page cache: left out here).
out=$(SWEEPORA_BUILD_DIR="$bin/.." FILES=400 ROWS=1000 WORDS=10 COOKIES=1000 RUNS=1 CLEAN_RUNS=1 COLD=0 \
    "$here/run_all.sh" "$work/all") || fail "run_all.sh: $out"
for line in "scan warm, all cores: du -s / scan" "scan warm, core 0: scan / one walk of its folders" \
    "clean disk, all cores: rm -rf / clean" "clean disk, all cores: parallel rm" "clean disk, core 0: rm -rf / clean" \
    "history removal / dd floor" \
    "history: per-word reference / removal" "history: whole-job reference / removal" \
    "keep-list filter / fresh-file floor"; do
    expect "^$line.* [0-9.]+x  \(load " "$out" "run_all.sh"
done
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ]; then
    for line in "clean tmpfs, all cores: rm -rf / clean" "clean tmpfs, all cores: parallel rm" "clean tmpfs, core 0: rm -rf / clean"; do
        expect "^$line.* [0-9.]+x  \(load " "$out" "run_all.sh"
    done
fi
if command -v hyperfine >/dev/null; then
    for line in "start: sweepora --help / floor" "start: scan --root EMPTY / floor"; do
        expect "^$line.* [0-9.]+x  \(load " "$out" "run_all.sh"
    done
else
    expect "^start: .*skipped: hyperfine is not installed" "$out" "run_all.sh"
fi
echo "every benchmark did its work"
