#!/usr/bin/env bash
# Paste and permanent delete of a large selection (every file of a flat folder selected, each a
# source of its own) against `cp -a` and `rm -rf` of the same files, warm cache, interleaved.
# Oskeli's figure is the operation itself, from the selection's paths to its answer (the page
# has the selection already; the bench process lists the folder to make it first), the tools'
# their whole run with the names given on the command line.
#   bench/large_selection.sh [FILES=20000] [ROUNDS=5] [CPUS=]   (CPUS: e.g. 0,1 pins both sides)
set -euo pipefail
cd "$(dirname "$0")/.."
FILES=${1:-20000}
ROUNDS=${2:-5}
CPUS=${3:-${CPUS:-}}
BUILD=${BUILD:-build}
BASE="${TMPDIR:-/tmp}/oskeli-bench"
SRC="$BASE/flat-$FILES"
OUT="$BASE/selection-out"
[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target file_ops_bench >/dev/null
BENCH="$BUILD/file_ops_bench"
pin=(); [ -n "$CPUS" ] && pin=(taskset -c "$CPUS")
if [ ! -f "$SRC/.complete" ]; then
  rm -rf "$SRC"; mkdir -p "$SRC"
  python3 -c "
import os, sys
for i in range(int(sys.argv[2])):
    with open(os.path.join(sys.argv[1], f'file{i:06d}.txt'), 'wb') as f: f.write(b'x' * 100)
" "$SRC" "$FILES"
  touch "$SRC/.complete"
fi
now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
range() { printf '%s\n' "$@" | sort -g | awk 'NR==1{lo=$1} {hi=$1} END {print lo "-" hi}'; }
fresh() { rm -rf "$OUT"; mkdir -p "$OUT"; }

# The sources without the marker file, as cp and rm name them.
mapfile -t files < <(find "$SRC" -maxdepth 1 -type f -name 'file*')
paste_ours=() paste_cp=() del_ours=() del_rm=()
for ((r = 0; r < ROUNDS; r++)); do
  fresh
  op_ms() { sed -n 's/^[a-z-]*: \([0-9]*\)\.[0-9] ms.*/\1/p'; }
  p_ms=$("${pin[@]}" "$BENCH" paste-each "$SRC" "$OUT" | op_ms)
  d_ms=$("${pin[@]}" "$BENCH" delete-each "$OUT" | op_ms)
  fresh; t4=$(now); "${pin[@]}" cp -a "${files[@]}" "$OUT/"; t5=$(now)
  mapfile -t copies < <(find "$OUT" -mindepth 1 -maxdepth 1)
  t6=$(now); "${pin[@]}" rm -rf "${copies[@]}"; t7=$(now)
  paste_ours+=("$p_ms"); del_ours+=("$d_ms")
  paste_cp+=("$(ms "$t4" "$t5")"); del_rm+=("$(ms "$t6" "$t7")")
done
rm -rf "$OUT"
report() {  # label ours... -- theirs...
  awk -v l="$1" -v o="$2" -v orng="$3" -v t="$4" -v trng="$5" -v tool="$6" \
    'BEGIN { printf "%s: oskeli median %d ms (%s), %s %d ms (%s), ratio %.2fx\n", l, o, orng, tool, t, trng, o / t }'
}
report "paste $FILES selected files" "$(median "${paste_ours[@]}")" "$(range "${paste_ours[@]}")" \
  "$(median "${paste_cp[@]}")" "$(range "${paste_cp[@]}")" "cp -a"
report "delete $FILES selected files" "$(median "${del_ours[@]}")" "$(range "${del_ours[@]}")" \
  "$(median "${del_rm[@]}")" "$(range "${del_rm[@]}")" "rm -rf"
