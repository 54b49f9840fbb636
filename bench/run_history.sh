#!/usr/bin/env bash
# Builds and runs the history removal benchmark: ./bench/run_history.sh [ROWS] [WORDS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${SWEEPORA_BUILD_DIR:-$here/build}"
SWEEPORA_BUILD_DIR="$build" "$here/scripts/build" >/dev/null
"$build/bench/history_removal_bench" "${1:-200000}" "${2:-1000}" "${TMPDIR:-/tmp}"
