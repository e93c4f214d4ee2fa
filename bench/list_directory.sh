#!/usr/bin/env bash
# Listing speed against `LC_ALL=C ls -l`, warm cache, interleaved in the same run.
#   bench/list_directory.sh [COUNT=100000] [ROUNDS=7] [SORT_FIELD=date] [SORT_DIRECTION=desc]
# Builds a folder of COUNT entries under $TMPDIR (kept for later runs), then times per round:
#   - list_directory in process, from the call to the moment the signal text is queued;
#   - the same bench process from start to exit (one listing);
#   - LC_ALL=C ls -l FOLDER > /dev/null from start to exit.
# Prints the medians and the peak memory of one listing.
set -euo pipefail
cd "$(dirname "$0")/.."
COUNT=${1:-100000}
ROUNDS=${2:-7}
FIELD=${3:-date}
DIRECTION=${4:-desc}
BUILD=${BUILD:-build}
FOLDER="${TMPDIR:-/tmp}/oskeli-bench/f$COUNT"

[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target list_directory_bench >/dev/null
BENCH="$BUILD/list_directory_bench"
source bench/support/bench_folder.sh
make_bench_folder "$FOLDER" "$COUNT"

now() { date +%s%N; }
LC_ALL=C ls -l "$FOLDER" >/dev/null  # warm the cache
"$BENCH" "$FOLDER" 1 "$FIELD" "$DIRECTION" >/dev/null

ours_call=() ours_proc=() ls_proc=()
for ((r = 0; r < ROUNDS; r++)); do
  t0=$(now)
  out=$("$BENCH" "$FOLDER" 1 "$FIELD" "$DIRECTION")
  t1=$(now)
  LC_ALL=C ls -l "$FOLDER" >/dev/null
  t2=$(now)
  ours_call+=("$(sed -n 's/^run 1: \([0-9.]*\) ms.*/\1/p' <<<"$out")")
  ours_proc+=("$(( (t1 - t0) / 1000000 ))")
  ls_proc+=("$(( (t2 - t1) / 1000000 ))")
  echo "round $((r + 1)): list_directory ${ours_call[-1]} ms (process ${ours_proc[-1]} ms), ls -l ${ls_proc[-1]} ms"
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
mc=$(median "${ours_call[@]}") mp=$(median "${ours_proc[@]}") ml=$(median "${ls_proc[@]}")
echo "entries $COUNT, sort $FIELD $DIRECTION"
echo "median: list_directory call-to-signal $mc ms, its process $mp ms; ls -l $ml ms"
awk -v c="$mc" -v p="$mp" -v l="$ml" 'BEGIN { printf "ratio to ls -l: call %.2fx, process %.2fx\n", c / l, p / l }'
"$BENCH" "$FOLDER" 1 "$FIELD" "$DIRECTION" | tail -1
