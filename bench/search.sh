#!/usr/bin/env bash
# Search walk speed against `find ROOT -iname '*QUERY*'` and `fdfind -u -i QUERY ROOT` (when
# installed), warm cache, interleaved rounds, medians with min-max.
#   bench/search.sh [ROOT=/usr] [QUERY=lib] [ROUNDS=5] [CPUS=]   (CPUS: e.g. 0,1 pins every tool)
# The in-process walk runs without the 5 s budget and the hit limit, so every tool sees every entry.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=${1:-/usr}
QUERY=${2:-lib}
ROUNDS=${3:-5}
CPUS=${4:-${CPUS:-}}
BUILD=${BUILD:-build}
[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target search_tree_bench >/dev/null
pin=(); [ -n "$CPUS" ] && pin=(taskset -c "$CPUS")
find "$ROOT" >/dev/null 2>&1 || true  # warm the cache
now() { date +%s%N; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
range() { printf '%s\n' "$@" | sort -g | awk 'NR==1{lo=$1} {hi=$1} END {print lo "-" hi}'; }
ours=() finds=() fds=()
have_fd=$(command -v fdfind || true)
for ((r = 0; r < ROUNDS; r++)); do
  line=$("${pin[@]}" "$BUILD/search_tree_bench" "$ROOT" "$QUERY" 1)
  hits=$(echo "$line" | awk '{print $2}')
  ours+=("$(echo "$line" | awk '{print $4}')")
  t0=$(now); n=$("${pin[@]}" find "$ROOT" -iname "*$QUERY*" 2>/dev/null | wc -l); t1=$(now)
  finds+=("$(( (t1 - t0) / 1000000 ))")
  if [ -n "$have_fd" ]; then
    t0=$(now); nfd=$("${pin[@]}" fdfind -u -i --fixed-strings "$QUERY" "$ROOT" 2>/dev/null | wc -l); t1=$(now)
    fds+=("$(( (t1 - t0) / 1000000 ))")
  fi
done
mo=$(median "${ours[@]}"); mf=$(median "${finds[@]}")
echo "oskeli: hits $hits median $mo ms ($(range "${ours[@]}"))"
echo "find -iname: hits $n median $mf ms ($(range "${finds[@]}")), oskeli/find $(awk -v a="$mo" -v b="$mf" 'BEGIN{printf "%.2f", a/b}')x"
if [ -n "$have_fd" ]; then
  md=$(median "${fds[@]}")
  echo "fdfind: hits $nfd median $md ms ($(range "${fds[@]}")), oskeli/fdfind $(awk -v a="$mo" -v b="$md" 'BEGIN{printf "%.2f", a/b}')x"
fi
