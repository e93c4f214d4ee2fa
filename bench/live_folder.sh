#!/usr/bin/env bash
# Cost of the live folder monitor: a folder of COUNT entries while CREATE files are created in it.
#   bench/live_folder.sh [COUNT=100000] [CREATE=10000] [PER_SECOND=0 (as fast as possible)]
# Builds the folder under $TMPDIR (kept for later runs; the created files are removed again) and
# prints, for the same CREATE files made unwatched and then watched: wall time and CPU of the
# creating thread, the folder_changed signals and re-lists (each a full listDirectory, as the page
# asks for one per signal), and the CPU left for the monitor thread itself.
set -euo pipefail
cd "$(dirname "$0")/.."
COUNT=${1:-100000}
CREATE=${2:-10000}
PER_SECOND=${3:-0}
BUILD=${BUILD:-build}
FOLDER="${TMPDIR:-/tmp}/oskeli-bench/live$COUNT"

[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target live_folder_bench >/dev/null
source bench/support/bench_folder.sh
make_bench_folder "$FOLDER" "$COUNT"
"$BUILD/live_folder_bench" "$FOLDER" "$CREATE" "$PER_SECOND"
