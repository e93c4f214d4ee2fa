#!/usr/bin/env bash
# What keeping the resume file current costs: the engine with its save schedule (every 2 s and
# every 16 MiB) against the same engine saving only when the run ends, same files, interleaved.
#   bench/resume_saves.sh [SIZE_MB] [RUNS]   (defaults 1024 and 5)
# First the CPU of one save (flushed, as at the end of a run, and unflushed, as while the
# transfer runs), then whole downloads with and without the schedule.
# Unthrottled (saves by bytes, about one per 16 MiB) and throttled to 2 MB/s per connection
# (saves by time). Prints CPU seconds (user + system) and wall time of each run, the medians and
# the difference in percent. Every result is checked by SHA-256.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/nginx_loopback.sh
SIZE_MB=${1:-1024}
RUNS=${2:-5}
BUILD=${BUILD:-build}
[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target download_one resume_save_cost >/dev/null
ENGINE=$(realpath "$BUILD/download_one")

WORK=$(mktemp -d /tmp/oskeli-bench-XXXXXX)
chmod 755 "$WORK"
PORT=${PORT:-$(free_port)}
cleanup() {
  [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/www" "$WORK/out" "$WORK/home"
echo "== one save of a twelve-range resume file =="
"$BUILD/resume_save_cost" "$WORK/out"
rm -f "$WORK/out/"*
head -c $((SIZE_MB * 1048576)) /dev/urandom > "$WORK/www/blob.bin"
SLOW_MB=$(( SIZE_MB < 256 ? SIZE_MB : 256 ))
head -c $((SLOW_MB * 1048576)) "$WORK/www/blob.bin" > "$WORK/www/part.bin"
start_nginx "$WORK" "$PORT" "root $WORK/www;
    location /slow/ { alias $WORK/www/; limit_rate 2m; }"

# one SCHEDULE URL NAME -> "cpu_seconds wall_seconds"
one() {
  local sched=$1 url=$2 name=$3 want
  want=$(sha256sum "$WORK/www/$name" | cut -d' ' -f1)
  rm -f "$WORK/out/"*
  if [ "$sched" = kept ]; then set -- ; else set -- 3600000 $((1 << 62)); fi
  /usr/bin/time -o "$WORK/t" -f "%U %S %e" env USERPROFILE="$WORK/home" "$ENGINE" "$url" "$WORK/out" "$name" "$@" >/dev/null
  [ "$(sha256sum "$WORK/out/$name" | cut -d' ' -f1)" = "$want" ] || { echo CORRUPT; exit 1; }
  awk '{ printf "%.3f %.2f\n", $1 + $2, $3 }' "$WORK/t"
}

median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

for mode in fast slow; do
  if [ $mode = fast ]; then url="http://127.0.0.1:$PORT/blob.bin"; name=blob.bin; mb=$SIZE_MB
  else url="http://127.0.0.1:$PORT/slow/part.bin"; name=part.bin; mb=$SLOW_MB; fi
  echo "== $mode, $mb MiB =="
  : > "$WORK/kept"; : > "$WORK/off"
  for _ in $(seq "$RUNS"); do
    for sched in kept off; do
      r=$(one $sched "$url" "$name")
      echo "$r" >> "$WORK/$sched"
      echo "  $sched: cpu $(echo "$r" | cut -d' ' -f1) s, wall $(echo "$r" | cut -d' ' -f2) s"
    done
  done
  k=$(cut -d' ' -f1 "$WORK/kept" | median); o=$(cut -d' ' -f1 "$WORK/off" | median)
  awk -v k="$k" -v o="$o" 'BEGIN { printf "median cpu: with saves %.3f s, without %.3f s, difference %+.1f%%\n", k, o, (k - o) * 100 / o }'
done
