#!/usr/bin/env bash
# The name index against plocate, and the search inside files against grep and ripgrep, side by
# side in one run, warm cache, interleaved rounds, medians with min-max:
#   bench/name_index.sh [COUNT=1000000] [ROUNDS=3] [QUERY=a3f] [TEXT=uint64_t] [SRC=/usr/include]
#   CPUS=0,1 pins the script and every program it starts to those cores.
# Cases: a made tree of COUNT entries (folders of 1,000 files with random names, a level of
# nesting every tenth folder), and the real /usr (USR=0 leaves it out).
#   build:    our index of the tree (every entry's size and time read) vs `updatedb` of plocate
#   memory:   resident bytes per entry after the build and after a load (VmRSS, read in process)
#   disk:     bytes per entry of the saved file; load: ms to load it as a start does
#   query:    p95 of the page method's search (match, sort, the first 3,000 hits as JSON) vs the
#             wall time of `plocate -i` (its p95, the process start included)
#   contents: the search inside the files below SRC vs `grep -rIli` and `rg -l -i -uu -F`
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/support/rounds.sh
pin_this_script "$@"
COUNT=${1:-1000000}
ROUNDS=${2:-3}
QUERY=${3:-a3f}
TEXT=${4:-uint64_t}
SRC=${5:-/usr/include}
BUILD=${BUILD:-build}
[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target name_index_bench >/dev/null
for tool in updatedb plocate rg; do
  command -v "$tool" >/dev/null || { echo "name_index.sh: $tool is missing (scripts/setup installs plocate and ripgrep)"; exit 1; }
done
BIN="$BUILD/name_index_bench"
# As the program: the index walks on every processor (four at most) at background priority
# (PRIORITY=normal: at the usual one), the search inside files on every processor (four at most).
THREADS=$(nproc); [ "$THREADS" -gt 4 ] && THREADS=4
PRIORITY=${PRIORITY:-background}
CTHREADS=$(nproc); [ "$CTHREADS" -gt 4 ] && CTHREADS=4
WORK=${WORK:-${TMPDIR:-/var/tmp}/oskeli-bench-index}
TREE="$WORK/tree-$COUNT"
mkdir -p "$WORK"

if [ ! -f "$TREE/.complete" ]; then
  echo "building $TREE ($COUNT entries)"
  rm -rf "$TREE"
  python3 - "$TREE" "$COUNT" <<'PY'
import os, random, sys
root, count = sys.argv[1], int(sys.argv[2])
rnd = random.Random(11)
words = ["report", "photo", "notes", "draft", "music", "video", "backup", "index", "data", "lib"]
exts = ["txt", "pdf", "jpg", "mp3", "c", "h", "py", "md", "json", "bin"]
made, folder_no = 0, 0
def folder_at(rel):
    global made
    cur = root
    for part in rel.split("/"):
        cur = os.path.join(cur, part)
        if not os.path.isdir(cur):
            os.makedirs(cur)
            made += 1
    return cur
os.makedirs(root, exist_ok=True)
while made < count:
    folder = folder_at(f"d{folder_no // 100:03d}/f{folder_no:05d}" + ("/inner" if folder_no % 10 == 0 else ""))
    for _ in range(min(1000, count - made)):
        name = f"{rnd.choice(words)}_{rnd.getrandbits(24):06x}.{rnd.choice(exts)}"
        open(os.path.join(folder, name), "wb").close()
        made += 1
    folder_no += 1
PY
  touch "$TREE/.complete"
fi

one_case() {
  local label=$1 root=$2
  local db="$WORK/plocate-$label.db" ours="$WORK/oskeli-$label.idx"
  find "$root" >/dev/null 2>&1 || true  # warm the cache
  local builds=() updbs=() loads=() line
  for ((r = 0; r < ROUNDS; r++)); do
    line=$("$BIN" build "$root" "$ours" "$THREADS" "$PRIORITY")
    builds+=("$(echo "$line" | awk '{print $5}')")
    build_line=$line
    local t0 t1
    t0=$(now_ns)
    updatedb -U "$root" -o "$db" -l no --prunepaths "" --prunenames "" --prunefs "" --prune-bind-mounts no
    t1=$(now_ns)
    updbs+=("$(( (t1 - t0) / 1000000 ))")
    line=$("$BIN" load "$ours")
    loads+=("$(echo "$line" | awk '{print $5}')")
    load_line=$line
  done
  echo "$label build: ours $(summary "${builds[@]}") ms, updatedb $(summary "${updbs[@]}") ms, ours/updatedb $(ratio "$(median "${builds[@]}")" "$(median "${updbs[@]}")")"
  echo "$label memory: after build $(echo "$build_line" | awk '{print $7}') B/entry resident ($(echo "$build_line" | awk '{print $9}') held), after load $(echo "$load_line" | awk '{print $7}') B/entry; entries $(echo "$build_line" | awk '{print $3}')"
  echo "$label disk: ours $(echo "$build_line" | awk '{print $11}') B/entry ($(stat -c %s "$ours") bytes), plocate $(awk -v b="$(stat -c %s "$db")" -v n="$(echo "$build_line" | awk '{print $3}')" 'BEGIN{printf "%.1f", b/n}') B/entry"
  echo "$label load: $(summary "${loads[@]}") ms"
  local q ploc=() hits
  q=$("$BIN" query "$ours" "$QUERY" 50)
  for ((r = 0; r < 20; r++)); do
    t0=$(now_ns); hits=$(plocate -d "$db" -i "$QUERY" | wc -l); t1=$(now_ns)
    ploc+=("$(awk -v d="$(( t1 - t0 ))" 'BEGIN{printf "%.2f", d/1e6}')")
  done
  local p95
  p95=$(printf '%s\n' "${ploc[@]}" | sort -g | awk '{a[NR]=$1} END {i = int(NR * 0.95); if (i < 1) i = 1; print a[i]}')
  echo "$label query '$QUERY': ours $(echo "$q" | awk '{print "hits " $3 ", p50 " $5 " ms, p95 " $8 " ms"}'), plocate -i hits $hits p95 $p95 ms, ours/plocate $(ratio "$(echo "$q" | awk '{print $8}')" "$p95")"
}

one_case tree "$TREE"
[ "${USR:-1}" = 0 ] || one_case usr /usr

# The search inside files.
grep -rIli -- "$TEXT" "$SRC" >/dev/null 2>&1 || true
ours=() greps=() rgs=()
for ((r = 0; r < ROUNDS; r++)); do
  line=$("$BIN" contents "$SRC" "$TEXT" "$CTHREADS")
  ours+=("$(echo "$line" | awk '{print $5}')"); nours=$(echo "$line" | awk '{print $3}')
  t0=$(now_ns); ngrep=$(grep -rIli -- "$TEXT" "$SRC" 2>/dev/null | wc -l); t1=$(now_ns)
  greps+=("$(( (t1 - t0) / 1000000 ))")
  t0=$(now_ns); nrg=$(rg -l -i -uu -F -- "$TEXT" "$SRC" 2>/dev/null | wc -l); t1=$(now_ns)
  rgs+=("$(( (t1 - t0) / 1000000 ))")
done
echo "contents '$TEXT' in $SRC: ours $nours files $(summary "${ours[@]}") ms, grep -rIli $ngrep files $(summary "${greps[@]}") ms, rg -l $nrg files $(summary "${rgs[@]}") ms"
mkdir -p "$WORK/live"
echo "$("$BIN" live "$WORK/live" 20) (a file made in the watched folder)"
echo "contents ratios: ours/grep $(ratio "$(median "${ours[@]}")" "$(median "${greps[@]}")"), ours/rg $(ratio "$(median "${ours[@]}")" "$(median "${rgs[@]}")")"
