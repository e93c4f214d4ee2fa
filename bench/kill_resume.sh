#!/usr/bin/env bash
# kill -9 during a segmented download at a random moment, start again, resume; repeated.
#   bench/kill_resume.sh [SIZE_MB] [KILLS]   (defaults 1024 and 10)
# nginx on loopback, 10 MiB/s per connection (twelve connections: 120 MiB/s). Each round: the
# engine starts, is killed with SIGKILL after 0.5 to 7.5 s, then runs again over the files it
# left to the end. Prints, per round: the kill moment, what the resume file kept, the bytes the
# killed run had received beyond that (transfer redone, also in seconds at 120 MiB/s), the bytes
# the resumed run fetched beyond what was missing, and the SHA-256 check.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/nginx_loopback.sh
SIZE_MB=${1:-1024}
KILLS=${2:-10}
BUILD=${BUILD:-build}
[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target download_one >/dev/null
ENGINE=$(realpath "$BUILD/download_one")

bench_work "$SIZE_MB"
PORT=${PORT:-$(free_port)}
SIZE=$((SIZE_MB * 1048576))
LOG="$WORK/logs/access.log"
start_nginx "$WORK" "$PORT" "access_log $LOG;
    location /slow/ { alias $WORK/www/; limit_rate 10m; }"
URL="http://127.0.0.1:$PORT/slow/blob.bin"

# Body bytes nginx sent for GETs since the log was emptied (combined format: 10th field).
sent() { awk '$6 == "\"GET" { s += $10 } END { printf "%d\n", s }' "$LOG"; }
# Done over the ranges of the resume file, 0 when there is none.
kept() {
  python3 -c 'import json,sys
try: print(sum(s["done"] for s in json.load(open(sys.argv[1]))["segs"]))
except Exception: print(0)' "$WORK/out/blob.bin.oskdl"
}

worst=0
bad=0
for i in $(seq "$KILLS"); do
  rm -f "$WORK/out/"*
  : > "$LOG"
  at=$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", 0.5 + r / 32767 * 7 }')
  env USERPROFILE="$WORK/home" "$ENGINE" "$URL" "$WORK/out" blob.bin >/dev/null &
  pid=$!
  sleep "$at"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 2  # nginx logs the killed connections once it notices them closed
  if [ ! -f "$WORK/out/blob.bin.oskdl" ] && [ "$(sha256sum "$WORK/out/blob.bin" 2>/dev/null | cut -d' ' -f1)" = "$WANT" ]; then
    echo "round $(printf %2d "$i"): killed at $at s, after the download had completed"
    continue
  fi
  k=$(kept)
  first=$(sent)
  : > "$LOG"
  env USERPROFILE="$WORK/home" "$ENGINE" "$URL" "$WORK/out" blob.bin >/dev/null
  sleep 0.3
  second=$(sent)
  ok=ok
  [ "$(sha256sum "$WORK/out/blob.bin" | cut -d' ' -f1)" = "$WANT" ] || { ok=CORRUPT; bad=$((bad + 1)); }
  redone=$((first - k))
  extra=$((second - (SIZE - k)))
  awk -v i="$i" -v at="$at" -v k="$k" -v r="$redone" -v x="$extra" -v ok="$ok" 'BEGIN {
    printf "round %2d: killed at %.2f s, resume file kept %7.1f MiB, redone %6.1f MiB (%.2f s at 120 MiB/s), resumed run fetched %+6.1f MiB beyond the missing bytes, sha256 %s\n",
      i, at, k / 1048576, r / 1048576, r / 1048576 / 120, x / 1048576, ok }'
  [ "$redone" -gt "$worst" ] && worst=$redone
done
awk -v w="$worst" -v b="$bad" 'BEGIN { printf "worst redone: %.1f MiB (%.2f s at 120 MiB/s); corrupt files: %d\n", w / 1048576, w / 1048576 / 120, b }'
