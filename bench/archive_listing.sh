#!/usr/bin/env bash
# Listing an archive opened as a folder against `unzip -l`, warm cache, interleaved rounds: a zip
# of FILES small files (100 folders) made by Info-ZIP, listed by the host as "list_archive" does
# (the archive's top, then one folder inside it: both read the headers only) and by `unzip -l`.
#   [CPUS=0,1] bench/archive_listing.sh [ROUNDS=5] [FILES=10000]   (CPUS pins it and unzip)
# Whole processes are timed. Fixtures live under $TMPDIR/oskeli-bench and are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/support/rounds.sh
pin_this_script "$@"
ROUNDS=${1:-5}
FILES=${2:-10000}
BUILD=${BUILD:-build}
BASE="${TMPDIR:-/tmp}/oskeli-bench/listing-$FILES"

[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target archives_bench >/dev/null
BENCH="$(realpath "$BUILD")/archives_bench"

if [ ! -f "$BASE/.complete" ]; then
  echo "building $BASE"
  rm -rf "$BASE" && mkdir -p "$BASE/src"
  python3 - "$BASE/src/tree" "$FILES" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(root, f"dir{i // 100:03d}")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"file{i % 100:03d}.txt"), "w") as out:
        out.write(str(i))
PY
  (cd "$BASE/src" && zip -qr ../tree.zip tree)
  touch "$BASE/.complete"
fi

ours=() theirs=()
for ((r = 0; r < ROUNDS; r++)); do
  t0=$(now_ns); "$BENCH" list "$BASE/tree.zip" 'tree\dir000' >/dev/null; t1=$(now_ns)
  t2=$(now_ns); unzip -l "$BASE/tree.zip" >/dev/null; t3=$(now_ns)
  ours+=("$(( (t1 - t0) / 1000000 ))") theirs+=("$(( (t3 - t2) / 1000000 ))")
  echo "  round $((r + 1)): list ${ours[-1]} ms (unzip -l ${theirs[-1]} ms)"
done
"$BENCH" list "$BASE/tree.zip" 'tree\dir000'
echo "$FILES files, $ROUNDS rounds, median (min-max) in ms:"
echo "list zip: ours $(summary "${ours[@]}"), unzip -l $(summary "${theirs[@]}"), ratio $(ratio "$(median "${ours[@]}")" "$(median "${theirs[@]}")")"
