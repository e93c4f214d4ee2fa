#!/usr/bin/env bash
# Zip jobs against Info-ZIP, warm cache, interleaved: compressing a 10,000-file tree (about
# 80 MB of random bytes, so the time is mostly deflate) against `zip -r -q`, and extracting the
# archive against `unzip -q`.
#   bench/archives.sh [ROUNDS=5]
# Whole processes are timed. Fixtures live under $TMPDIR/oskeli-bench and are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/make_tree.sh
ROUNDS=${1:-5}
BUILD=${BUILD:-build}
BASE="${TMPDIR:-/tmp}/oskeli-bench"
TREE="$BASE/tree-10000"
OUT="$BASE/zip-out"

[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target archives_bench >/dev/null
BENCH="$BUILD/archives_bench"
make_tree "$TREE"

now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
fresh() { rm -rf "$OUT"; mkdir -p "$OUT"; sync; }

ours_c=() zip_c=() ours_x=() zip_x=()
for ((r = 0; r < ROUNDS; r++)); do
  fresh; t0=$(now); "$BENCH" compress "$TREE" "$OUT/ours.zip" >/dev/null; t1=$(now)
  t2=$(now); (cd "$BASE" && zip -r -q "$OUT/theirs.zip" "$(basename "$TREE")"); t3=$(now)
  t4=$(now); "$BENCH" extract "$OUT/ours.zip" "$OUT/ours" >/dev/null; t5=$(now)
  t6=$(now); unzip -q "$OUT/theirs.zip" -d "$OUT/theirs"; t7=$(now)
  ours_c+=("$(ms "$t0" "$t1")"); zip_c+=("$(ms "$t2" "$t3")")
  ours_x+=("$(ms "$t4" "$t5")"); zip_x+=("$(ms "$t6" "$t7")")
  echo "  round $((r + 1)): compress ${ours_c[-1]} ms (zip ${zip_c[-1]} ms), extract ${ours_x[-1]} ms (unzip ${zip_x[-1]} ms)"
done
diff -r "$TREE" "$OUT/ours/$(basename "$TREE")" >/dev/null && echo "round trip: identical"
echo "median compress: ours $(median "${ours_c[@]}") ms, zip -r $(median "${zip_c[@]}") ms"
echo "median extract:  ours $(median "${ours_x[@]}") ms, unzip $(median "${zip_x[@]}") ms"
