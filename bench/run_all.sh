#!/usr/bin/env bash
# Every whole-program comparison in one run, the commands alternated within each round, and
# one line per ratio with the load average beside it:
#   - the start of the command line (`sweepora --help`, `sweepora scan --root EMPTY`) against a
#     program that loads the same libraries and does nothing (start_floor), with hyperfine;
#   - the scan of a synthetic Linux home (bench/make_home.sh) against `du -s`, `gdu` and one
#     walk of the union of the scan's folders (walk_bench), warm on all cores, on cores 0-1 and
#     on core 0, and cold (the page cache dropped; as root only) on all cores and on cores 0-1;
#   - the clean of that home against `rm -rf` and a parallel rm (one process per core) of the
#     paths the clean removes (its own --dry-run list), each on a fresh copy of the home, on
#     disk and on tmpfs, on all cores and on core 0;
#   - `bleachbit --preview` and `--clean` of the same home where bleachbit is installed;
#   - the adult-history removal against the per-word and the whole-job references and against
#     the `dd conv=fsync` floor of the files it rewrites (history_removal_bench);
#   - the keep-list cookie filter against its fresh-file floor (keep_cookies_bench).
#
#   SWEEPORA_BUILD_DIR=build bench/run_all.sh [WORK_DIR]
#
# RUNS (default 5) rounds of each timing, the median of each reported; CLEAN_RUNS (3) for the
# clean, whose every round writes three homes (two on one core); FILES (200000) files in the
# home's caches; ROWS, WORDS (200000, 1000) for the history; COOKIES (100000) for the keep
# list; COLD=0 skips the cold runs; TMPFS_DIR (/dev/shm) the tmpfs for the clean; SECTIONS
# (default "start scan clean history keep") the parts to run. gdu and hyperfine come with
# SWEEPORA_BOOTSTRAP_EXTRA=bench scripts/bootstrap; a missing tool's lines are skipped and say
# so. WORK_DIR (default /tmp/sweepora-bench-all) is removed at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
BIN=$(bench_bin)
SWEEPORA=$(dirname "$BIN")/src/sweepora
WORK=${1:-/tmp/sweepora-bench-all}
RUNS=${RUNS:-5}
CLEAN_RUNS=${CLEAN_RUNS:-3}
FILES=${FILES:-200000}
ROWS=${ROWS:-200000}
WORDS=${WORDS:-1000}
COOKIES=${COOKIES:-100000}
CORES=$(nproc)
for program in "$SWEEPORA" "$BIN/walk_bench" "$BIN/make_tree" "$BIN/history_removal_bench" "$BIN/keep_cookies_bench" \
    "$BIN/start_floor"; do
    [ -x "$program" ] || { echo "run_all.sh: $program is not built (scripts/build)" >&2; exit 1; }
done
rm -rf "$WORK"
mkdir -p "$WORK"
trap 'rm -rf "$WORK"' EXIT

have() { command -v "$1" >/dev/null 2>&1; }
want() { [[ " ${SECTIONS:-start scan clean history keep} " == *" $1 "* ]]; }
load() { cut -d' ' -f1 /proc/loadavg; }
# One result line: what, the times, the ratio; the load average at the time it is printed.
report() { printf '%-44s %-40s %8s  (load %s)\n' "$1" "$2" "$3" "$(load)"; }
skipped() { printf '%-44s %s\n' "$1" "skipped: $2"; }
# Seconds a command took, whatever its exit status (the clean's 4 says something stayed).
timed() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", (b - a) / 1e9 }'
}
drop_caches() { sync; echo 3 >/proc/sys/vm/drop_caches; }
on_cpus() {  # on_cpus CPUS COMMAND...: CPUS "all" runs it as it is
    local cpus=$1
    shift
    if [ "$cpus" = all ]; then "$@"; else taskset -c "$cpus" "$@"; fi
}

echo "sweepora benchmarks: $CORES cores, $(uname -r), $(date -u +%Y-%m-%dT%H:%MZ); medians of $RUNS rounds"
echo "uptime: $(uptime)"

# ---- The start of the command line -----------------------------------------------------------
# Mean seconds of one run of each command, by hyperfine without a shell, its runs alternated
# with the other commands' in rounds; a command's exit status is not looked at (the scan of an
# empty root exits 1: it has no home).
start_times() {  # start_times COMMAND...: one line of seconds per command
    local json=$WORK/start.json
    hyperfine -N -i --warmup 20 --runs 100 --export-json "$json" "$@" >/dev/null 2>&1
    python3 -c 'import json, sys; [print("%.5f" % r["median"]) for r in json.load(open(sys.argv[1]))["results"]]' "$json"
}
if ! want start; then
    :
elif have hyperfine; then
    mkdir -p "$WORK/empty"
    libraries() { ldd "$1" | awk '{ print $1 }' | sort; }
    if [ "$(libraries "$SWEEPORA")" != "$(libraries "$BIN/start_floor")" ]; then
        echo "start: sweepora and start_floor load different libraries:" >&2
        diff <(libraries "$SWEEPORA") <(libraries "$BIN/start_floor") >&2 || true
    fi
    help=() empty=() floor=()
    for ((i = 0; i < RUNS; i++)); do
        mapfile -t t < <(start_times "$SWEEPORA --help" "$SWEEPORA scan --root $WORK/empty" "$BIN/start_floor")
        help+=("${t[0]}"); empty+=("${t[1]}"); floor+=("${t[2]}")
    done
    mh=$(median "${help[@]}"); me=$(median "${empty[@]}"); mf=$(median "${floor[@]}")
    ms() { awk -v s="$1" 'BEGIN { printf "%.2f ms", s * 1000 }'; }
    report "start: sweepora --help / floor" "help $(ms "$mh"), floor $(ms "$mf")" "$(ratio "$mh" "$mf")x"
    report "start: scan --root EMPTY / floor" "scan $(ms "$me"), floor $(ms "$mf")" "$(ratio "$me" "$mf")x"
else
    skipped "start: sweepora --help, scan --root EMPTY" "hyperfine is not installed"
fi

# ---- The scan --------------------------------------------------------------------------------
HOME_DIR=$WORK/home
scan() { "$SWEEPORA" scan --layout linux --home "$HOME_DIR"; }
if want scan; then
"$here/make_home.sh" "$HOME_DIR" --files "$FILES" | sed 's/^/home: /'
# The folders every path the scan sizes lies in, for one walk of their union.
union=("$HOME_DIR/.cache" "$HOME_DIR/.config/chromium" "$HOME_DIR/.mozilla")
gdu_home() { gdu -n -s -p "$HOME_DIR"; }
scan >/dev/null 2>&1
du -s "$HOME_DIR" >/dev/null

scan_round() {  # scan_round LABEL CPUS COLD
    local label=$1 cpus=$2 cold=$3 s=() w=() d=() g=() i
    for ((i = 0; i < RUNS; i++)); do
        [ "$cold" = 1 ] && drop_caches
        s+=("$(timed on_cpus "$cpus" "$SWEEPORA" scan --layout linux --home "$HOME_DIR")")
        [ "$cold" = 1 ] && drop_caches
        w+=("$(timed on_cpus "$cpus" "$BIN/walk_bench" "${union[@]}")")
        [ "$cold" = 1 ] && drop_caches
        d+=("$(timed on_cpus "$cpus" du -s "$HOME_DIR")")
        if have gdu; then
            [ "$cold" = 1 ] && drop_caches
            g+=("$(timed on_cpus "$cpus" gdu -n -s -p "$HOME_DIR")")
        fi
    done
    local ms mw md
    ms=$(median "${s[@]}"); mw=$(median "${w[@]}"); md=$(median "${d[@]}")
    report "scan $label: du -s / scan" "scan ${ms} s, du -s ${md} s" "$(ratio "$md" "$ms")x"
    if have gdu; then
        local mg
        mg=$(median "${g[@]}")
        report "scan $label: gdu / scan" "scan ${ms} s, gdu ${mg} s" "$(ratio "$mg" "$ms")x"
    else
        skipped "scan $label: gdu / scan" "gdu is not installed"
    fi
    report "scan $label: scan / one walk of its folders" "scan ${ms} s, walk ${mw} s" "$(ratio "$ms" "$mw")x"
}
scan_round "warm, all cores" all 0
scan_round "warm, cores 0-1" 0-1 0
scan_round "warm, core 0" 0 0
if [ "${COLD:-1}" = 1 ] && [ "$(id -u)" = 0 ]; then
    scan_round "cold, all cores" all 1
    scan_round "cold, cores 0-1" 0-1 1
else
    skipped "scan cold" "needs root to drop the page cache (or COLD=0)"
fi
fi

# ---- The clean -------------------------------------------------------------------------------
# Each round on a fresh home: the clean (its scan, the clean of everything ticked, the history
# rewrite, its rescan) against `rm -rf` and a parallel rm (one process per core, one path each)
# of the paths the clean removes (its own --dry-run list), on disk (WORK_DIR) and on tmpfs
# (TMPFS_DIR, default /dev/shm, where it is one), on all cores and on core 0. The browsers this
# machine runs have nothing to do with the synthetic home: the clean is given an empty process
# table, or a Chromium running here would stop it.
mkdir -p "$WORK/proc"
export SWEEPORA_PROCESS_TABLE=$WORK/proc
rm -rf "$HOME_DIR"
fresh_home() {  # fresh_home DIR: the same home again
    rm -rf "$1"
    "$here/make_home.sh" "$1" --files "$FILES" >/dev/null
    sync
}
cores_of() { if [ "$1" = all ]; then nproc; else taskset -c "$1" nproc; fi; }
clean_round() {  # clean_round LABEL HOME CPUS
    local label=$1 home=$2 cpus=$3 n c=() r=() p=() i
    n=$(cores_of "$cpus")
    fresh_home "$home"
    # What the clean removes, by its own dry run: the same paths for rm.
    "$SWEEPORA" clean --layout linux --home "$home" --dry-run --json 2>/dev/null |
        python3 -c 'import json, sys; sys.stdout.write("".join(p + "\0" for p in json.load(sys.stdin)["remove"]))' \
            >"$WORK/clean-paths"
    for ((i = 0; i < CLEAN_RUNS; i++)); do
        fresh_home "$home"
        c+=("$(timed on_cpus "$cpus" "$SWEEPORA" clean --layout linux --home "$home" --yes)")
        fresh_home "$home"
        r+=("$(timed on_cpus "$cpus" sh -c "xargs -0 rm -rf <'$WORK/clean-paths'")")
        if [ "$n" -gt 1 ]; then
            fresh_home "$home"
            p+=("$(timed on_cpus "$cpus" sh -c "xargs -0 -P$n -n1 rm -rf <'$WORK/clean-paths'")")
        fi
    done
    rm -rf "$home"
    local mc mr mp
    mc=$(median "${c[@]}"); mr=$(median "${r[@]}")
    report "clean $label: rm -rf / clean" "clean ${mc} s, rm -rf ${mr} s" "$(ratio "$mr" "$mc")x"
    if [ "$n" -gt 1 ]; then
        mp=$(median "${p[@]}")
        report "clean $label: parallel rm ($n) / clean" "clean ${mc} s, rm -P$n ${mp} s" "$(ratio "$mp" "$mc")x"
    fi
    last_clean=$mc
}
if want clean; then
clean_round "disk, all cores" "$HOME_DIR" all
mc=$last_clean
clean_round "disk, core 0" "$HOME_DIR" 0
TMPFS_DIR=${TMPFS_DIR:-/dev/shm}
if [ "$(stat -f -c %T "$TMPFS_DIR" 2>/dev/null)" = tmpfs ]; then
    tmpfs_home=$TMPFS_DIR/sweepora-bench-clean-$$
    trap 'rm -rf "$WORK" "$tmpfs_home"' EXIT
    clean_round "tmpfs, all cores" "$tmpfs_home" all
    clean_round "tmpfs, core 0" "$tmpfs_home" 0
else
    skipped "clean tmpfs" "$TMPFS_DIR is not a tmpfs"
fi
if have bleachbit; then
    fresh_home "$HOME_DIR"
    # The cleaners of what the scan lists in a Linux home.
    options=(chromium.cache chromium.cookies chromium.history firefox.cache firefox.cookies firefox.url_history
             system.cache system.recent_documents system.trash)
    bp=$(HOME=$HOME_DIR timed bleachbit --preview "${options[@]}")
    ms=$(timed scan)
    report "bleachbit --preview / scan" "scan ${ms} s, bleachbit ${bp} s" "$(ratio "$bp" "$ms")x"
    bc=$(HOME=$HOME_DIR timed bleachbit --clean "${options[@]}")
    report "bleachbit --clean / clean" "clean ${mc} s, bleachbit ${bc} s" "$(ratio "$bc" "$mc")x"
else
    skipped "bleachbit --preview / --clean" "bleachbit is not installed"
fi
rm -rf "$HOME_DIR"
fi

# ---- The adult-history removal -----------------------------------------------------------------
if want history; then
history_out=$(SWEEPORA_BENCH_RUNS=$RUNS SWEEPORA_BENCH_KEEP="$WORK/rewritten" \
    "$BIN/history_removal_bench" "$ROWS" "$WORDS" "$WORK")
field() { awk -v key="$1" '$0 ~ "^" key { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9.]+$/) { print $i; exit } }' <<<"$history_out"; }
removal=$(field "removal ")
reference=$(field "reference ")
whole=$(awk '/^reference doing the whole job/ { for (i = 1; i <= NF; i++) if ($(i + 1) == "s") { print $i; exit } }' <<<"$history_out")
# The dd floor: each rewritten file written once, synced, and moved into place.
floors=()
for ((i = 0; i < RUNS; i++)); do
    sync
    total=0
    for file in "$WORK"/rewritten/*; do
        t=$(timed sh -c "dd if='$file' of='$file.dd' bs=1M conv=fsync status=none && mv '$file.dd' '$file'")
        total=$(awk -v a="$total" -v b="$t" 'BEGIN { printf "%.4f", a + b }')
    done
    floors+=("$total")
done
floor=$(median "${floors[@]}")
rewritten=$(cd "$WORK/rewritten" && ls | tr '\n' ',' | sed 's/,$//; s/,/, /g')
report "history removal / dd floor ($rewritten)" "removal ${removal} s, floor ${floor} s" "$(ratio "$removal" "$floor")x"
report "history: per-word reference / removal" "reference ${reference} s" "$(ratio "$reference" "$removal")x"
report "history: whole-job reference / removal" "reference ${whole} s" "$(ratio "$whole" "$removal")x"
grep -q '^same rows yes$' <<<"$history_out" || { echo "history: the removal and the references left different rows" >&2; exit 1; }
fi

# ---- The keep-list cookie filter ---------------------------------------------------------------
if want keep; then
keep_out=$("$BIN/keep_cookies_bench" "$COOKIES" 50 "$((RUNS * 2 - 1))" "$WORK")
kf=$(awk '/^keep-aware filter:/ { print $3 }' <<<"$keep_out")
kfloor=$(awk '/^kept rows into a fresh file:/ { print $7 }' <<<"$keep_out")
report "keep-list filter / fresh-file floor" "filter ${kf} s, floor ${kfloor} s" "$(ratio "$kf" "$kfloor")x"
grep -q "^kept rows are the kept sites': yes$" <<<"$keep_out" || { echo "keep: wrong rows kept" >&2; exit 1; }
fi
echo "uptime: $(uptime)"
