#!/usr/bin/env bash
# Search walk speed against `find ROOT -iname '*QUERY*'`, warm cache.
#   bench/search.sh [ROOT=/usr] [QUERY=lib] [ROUNDS=5]
# The in-process walk runs without the 5 s budget and the hit limit, so both tools see every entry.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=${1:-/usr}
QUERY=${2:-lib}
ROUNDS=${3:-5}
BUILD=${BUILD:-build}
cmake --build "$BUILD" --target search_tree_bench >/dev/null
find "$ROOT" >/dev/null 2>&1 || true  # warm the cache
echo "oskeli: $("$BUILD/search_tree_bench" "$ROOT" "$QUERY" "$ROUNDS")"
times=()
for _ in $(seq "$ROUNDS"); do
  t0=$(date +%s%N)
  n=$(find "$ROOT" -iname "*$QUERY*" 2>/dev/null | wc -l)
  times+=($(( ($(date +%s%N) - t0) / 1000000 )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "find -iname: hits $n median ${sorted[$(( ROUNDS / 2 ))]} ms"
