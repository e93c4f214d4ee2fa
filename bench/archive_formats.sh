#!/usr/bin/env bash
# Extraction of each archive format against its own tool, warm cache, interleaved rounds: a tree
# of FILES files (text-like, so that compression matters) packed by tar, zstd, 7z and zip, then
# extracted by the host's job ("extract_zip_asked" into a new folder) and by `tar xzf`,
# `tar --zstd -xf`, `7z x` and `unzip`; then creation ("compress_to_archive", normal level)
# against `7z a` and `tar czf` at their default levels. RAR has no Debian writer: the tree is
# written as a stored RAR 4 archive by a few lines below (RARLAB's layout) and extracted against
# `unar` (Debian's RAR reader; unrar is not free).
#   [CPUS=0,1] bench/archive_formats.sh [ROUNDS=5] [FILES=10000]   (CPUS pins it and every tool)
# Whole processes are timed. Fixtures live under $TMPDIR/oskeli-bench and are kept.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/support/rounds.sh
pin_this_script "$@"
ROUNDS=${1:-5}
FILES=${2:-10000}
BUILD=${BUILD:-build}
BASE="${TMPDIR:-/tmp}/oskeli-bench/formats-$FILES"
OUT="$BASE/out"

[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target archives_bench >/dev/null
BENCH="$(realpath "$BUILD")/archives_bench"

if [ ! -f "$BASE/.complete" ]; then
  echo "building $BASE"
  rm -rf "$BASE" && mkdir -p "$BASE/src"
  python3 - "$BASE/src/tree" "$FILES" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rnd = random.Random(11)
words = [("".join(rnd.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rnd.randint(2, 9)))) for _ in range(2000)]
for i in range(count):
    folder = os.path.join(root, f"dir{i // 100:03d}", "inner" if (i // 100) % 3 == 0 else "")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"file{i % 100:03d}.txt"), "w") as out:
        out.write(" ".join(rnd.choice(words) for _ in range(rnd.randint(30, 2500))))
PY
  (cd "$BASE/src" && tar czf ../tree.tar.gz tree && tar --zstd -cf ../tree.tar.zst tree &&
   7z a -bd ../tree.7z tree >/dev/null && zip -qr ../tree.zip tree)
  touch "$BASE/.complete"
fi

# The tree as a stored RAR 4 archive (made once, beside the others).
if [ ! -f "$BASE/tree.rar" ]; then
  python3 - "$BASE/src" "$BASE/tree.rar" <<'PY'
import os, sys, zlib, struct
src, out = sys.argv[1], sys.argv[2]
def block(kind, flags, fields):
    rest = struct.pack("<BHH", kind, flags, 7 + len(fields)) + fields
    return struct.pack("<H", zlib.crc32(rest) & 0xFFFF) + rest
with open(out, "wb") as f:
    f.write(b"Rar!\x1a\x07\x00" + block(0x73, 0, bytes(6)))
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            data = open(path, "rb").read()
            stored = os.path.relpath(path, src).replace("/", "\\").encode()
            fields = struct.pack("<IIBIIBBHI", len(data), len(data), 2, zlib.crc32(data), 0x5A210000, 29, 0x30,
                                 len(stored), 0x20) + stored
            f.write(block(0x74, 0x8000, fields) + data)
    f.write(block(0x7B, 0x4000, b""))
PY
fi

# format | the peer's command line (run in a fresh folder)
PEERS=(
  "tar.gz|tar xzf $BASE/tree.tar.gz"
  "tar.zst|tar --zstd -xf $BASE/tree.tar.zst"
  "7z|7z x -bd $BASE/tree.7z"
  "zip|unzip -q $BASE/tree.zip"
  "rar|unar -q -o . $BASE/tree.rar"
)
declare -A ours theirs
for ((r = 0; r < ROUNDS; r++)); do
  line="  round $((r + 1)):"
  for peer in "${PEERS[@]}"; do
    fmt=${peer%%|*} cmd=${peer#*|}
    rm -rf "$OUT" && mkdir -p "$OUT/theirs" && sync
    t0=$(now_ns); "$BENCH" extract-asked "$BASE/tree.$fmt" "$OUT/ours" >/dev/null; t1=$(now_ns)
    t2=$(now_ns); (cd "$OUT/theirs" && $cmd >/dev/null); t3=$(now_ns)
    diff -rq "$BASE/src/tree" "$OUT/ours/tree" >/dev/null || { echo "$fmt: extracted tree differs"; exit 1; }
    ours[$fmt]+=" $(( (t1 - t0) / 1000000 ))" theirs[$fmt]+=" $(( (t3 - t2) / 1000000 ))"
    line+=" $fmt $(( (t1 - t0) / 1000000 ))/$(( (t3 - t2) / 1000000 )) ms"
  done
  echo "$line"
done
# format | the peer's command line (run in the tree's folder, writing ARCHIVE)
MAKERS=(
  "7z|7z a -bd ARCHIVE tree"
  "tar.gz|tar czf ARCHIVE tree"
)
declare -A made_ours made_theirs
for ((r = 0; r < ROUNDS; r++)); do
  line="  round $((r + 1)):"
  for maker in "${MAKERS[@]}"; do
    fmt=${maker%%|*} cmd=${maker#*|}
    rm -rf "$OUT" && mkdir -p "$OUT" && sync
    t0=$(now_ns); "$BENCH" "compress-$fmt" "$BASE/src/tree" "$OUT/ours.$fmt" >/dev/null; t1=$(now_ns)
    t2=$(now_ns); (cd "$BASE/src" && ${cmd/ARCHIVE/$OUT/theirs.$fmt} >/dev/null); t3=$(now_ns)
    made_ours[$fmt]+=" $(( (t1 - t0) / 1000000 ))" made_theirs[$fmt]+=" $(( (t3 - t2) / 1000000 ))"
    line+=" make $fmt $(( (t1 - t0) / 1000000 ))/$(( (t3 - t2) / 1000000 )) ms ($(stat -c %s "$OUT/ours.$fmt")/$(stat -c %s "$OUT/theirs.$fmt") bytes)"
  done
  echo "$line"
done

echo "$FILES files, $ROUNDS rounds, median (min-max) in ms:"
for peer in "${PEERS[@]}"; do
  fmt=${peer%%|*} cmd=${peer#*|}
  # shellcheck disable=SC2086
  o=$(median ${ours[$fmt]}) t=$(median ${theirs[$fmt]})
  # shellcheck disable=SC2086
  echo "extract $fmt: ours $(summary ${ours[$fmt]}), ${cmd%% $BASE*} $(summary ${theirs[$fmt]}), ratio $(ratio "$o" "$t")"
done
for maker in "${MAKERS[@]}"; do
  fmt=${maker%%|*} cmd=${maker#*|}
  # shellcheck disable=SC2086
  o=$(median ${made_ours[$fmt]}) t=$(median ${made_theirs[$fmt]})
  # shellcheck disable=SC2086
  echo "create $fmt: ours $(summary ${made_ours[$fmt]}), ${cmd%% ARCHIVE*} $(summary ${made_theirs[$fmt]}), ratio $(ratio "$o" "$t")"
done
