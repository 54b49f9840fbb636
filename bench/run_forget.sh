#!/usr/bin/env bash
# Forgetting one site in a Chrome profile of 100,000 history rows, 100,000 cookies and a
# 20,000-entry cache, against the same removal by hand on a copy: the sqlite3 command (the rows
# of the site's addresses and their visits, its cookies, then VACUUM) and rm of the cache entry
# files whose key names the site (found with grep -l), with the real index removed.
#   ./bench/run_forget.sh [ROWS] [ENTRIES]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${SWEEPORA_BUILD_DIR:-$here/build}"
SWEEPORA_BUILD_DIR="$build" "$here/scripts/build" >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/sweepora-forget-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/forget_bench" make "$work/a" "${1:-100000}" "${2:-20000}"
cp -a "$work/a" "$work/b"
sync
"$build/bench/forget_bench" run "$work/a" | tail -1
profile=$work/b/home/.config/chromium/Default
cache=$work/b/home/.cache/chromium/Default/Cache/Cache_Data
start=$(date +%s.%N)
sqlite3 "$profile/History" "PRAGMA secure_delete = ON; BEGIN;
  DELETE FROM visits WHERE url IN (SELECT id FROM urls WHERE url LIKE 'https://forgotten.example/%');
  DELETE FROM urls WHERE url LIKE 'https://forgotten.example/%'; COMMIT; VACUUM;"
sqlite3 "$profile/Cookies" "PRAGMA secure_delete = ON; DELETE FROM cookies WHERE host_key = '.forgotten.example'; VACUUM;"
grep -l -r -F --null '//forgotten.example' "$cache" | xargs -0 rm -f
rm -f "$cache/index-dir/the-real-index"
end=$(date +%s.%N)
echo "by hand (sqlite3 and rm) in $(echo "$end - $start" | bc) s"
