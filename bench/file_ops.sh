#!/usr/bin/env bash
# Paste and properties against the tools a user would otherwise run, warm cache, interleaved:
#   - "paste_files" copy of a 1 GiB file against cp, and of a 10,000-file tree against cp -a;
#     PASTE=paste-job times the page's paste instead: a "start_paste_job" job with its progress
#     signals, until the job's end;
#   - "get_properties" of a large tree against du -sb.
#   bench/file_ops.sh [ROUNDS=5] [PROPERTIES_TREE=/usr] [BIG_MB=1024]
# Whole processes are timed (the bench binary runs exactly the host operation). Fixtures are
# built under $TMPDIR/oskeli-bench and kept; copies go to a scratch folder next to them.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/make_tree.sh
ROUNDS=${1:-5}
PASTE=${PASTE:-paste}
TREE=${2:-/usr}
BIG_MB=${3:-1024}
BUILD=${BUILD:-build}
BASE="${TMPDIR:-/tmp}/oskeli-bench"
BIG="$BASE/big-${BIG_MB}MiB.bin"
SMALL="$BASE/tree-10000"
OUT="$BASE/paste-out"

[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target file_ops_bench >/dev/null
BENCH="$BUILD/file_ops_bench"
mkdir -p "$BASE"
if [ ! -f "$BIG" ]; then
  echo "building $BIG"
  head -c $((BIG_MB << 20)) /dev/urandom > "$BIG.tmp" && mv "$BIG.tmp" "$BIG"
fi
make_tree "$SMALL"

now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
fresh() { rm -rf "$OUT"; mkdir -p "$OUT"; sync; }

run_pair() {  # label source cp-args...
  local label=$1 src=$2; shift 2
  local ours=() theirs=()
  for ((r = 0; r < ROUNDS; r++)); do
    if ((r % 2 == 0)); then  # alternate who goes first: writeback of the other's copy interferes
      fresh; t0=$(now); "$BENCH" "$PASTE" "$src" "$OUT" >/dev/null; t1=$(now)
      fresh; t2=$(now); cp "$@" "$src" "$OUT/"; t3=$(now)
    else
      fresh; t2=$(now); cp "$@" "$src" "$OUT/"; t3=$(now)
      fresh; t0=$(now); "$BENCH" "$PASTE" "$src" "$OUT" >/dev/null; t1=$(now)
    fi
    ours+=("$(ms "$t0" "$t1")"); theirs+=("$(ms "$t2" "$t3")")
    echo "  round $((r + 1)): $PASTE ${ours[-1]} ms, cp $* ${theirs[-1]} ms"
  done
  local mo mt; mo=$(median "${ours[@]}"); mt=$(median "${theirs[@]}")
  awk -v l="$label" -v m="$PASTE" -v o="$mo" -v t="$mt" -v a="cp $*" 'BEGIN { printf "%s: %s %d ms, %s %d ms, ratio %.2fx\n", l, m, o, a, t, o / t }'
}

cat "$BIG" >/dev/null; du -sb "$SMALL" >/dev/null
echo "$BIG_MB MiB file"; run_pair "$BIG_MB MiB file" "$BIG"
echo "10,000-file tree"; run_pair "10,000-file tree" "$SMALL" -a
rm -rf "$OUT"

echo "properties of $TREE"
du -sb "$TREE" >/dev/null 2>&1 || true
ours=() theirs=()
for ((r = 0; r < ROUNDS; r++)); do
  t0=$(now); answer=$("$BENCH" properties "$TREE"); t1=$(now)
  du -sb "$TREE" >/dev/null 2>&1 || true; t2=$(now)
  ours+=("$(ms "$t0" "$t1")"); theirs+=("$(ms "$t1" "$t2")")
  echo "  round $((r + 1)): get_properties ${ours[-1]} ms, du -sb ${theirs[-1]} ms"
done
echo "  ${answer#*answer }"
echo "  du -sb: $(du -sb "$TREE" 2>/dev/null | cut -f1) bytes"
mo=$(median "${ours[@]}"); mt=$(median "${theirs[@]}")
awk -v o="$mo" -v t="$mt" 'BEGIN { printf "properties: get_properties %d ms, du -sb %d ms, ratio %.2fx\n", o, t, o / t }'
