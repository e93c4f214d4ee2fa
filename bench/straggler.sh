#!/usr/bin/env bash
# One slow connection among fast ones: the engine against aria2c, same nginx on loopback, same run.
#   bench/straggler.sh [SIZE_MB] [RUNS]   (defaults 1024 and 3)
# Every connection is limited to 10 MiB/s; one gets 1/8 of that, 1.25 MiB/s. Three set-ups:
# - straggler: the request whose range starts at byte 0 (or that asks for no range: aria2c's first);
# - middle: the request whose range starts near the middle of the file (528-545 MB: both tools
#   start a range at about 512 MiB; ranges split off a slow one later start past that window);
# - conn: every request on the sixth TCP connection nginx accepts (slowness that belongs to a
#   connection, as on a congested path: nginx is restarted before every download, so the count
#   starts at one; both tools open their range connections after one or two first requests).
# Targets: engine with straggler <= 1.15x engine without; engine <= 0.9x `aria2c -x12 -s12 -k1M`
# with the straggler. Then unthrottled, CPU seconds (user + system) per GiB, engine against
# aria2c (target: at most 1.0x). Prints every run and the medians; every file checked by SHA-256.
# CPUS=0,1 runs both tools on those cores only (taskset), as on a 2-core machine: with many cores
# the figures of CPU time grow with the contention.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/nginx_loopback.sh
SIZE_MB=${1:-1024}
RUNS=${2:-3}
BUILD=${BUILD:-build}
[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target download_one >/dev/null
ENGINE=$(realpath "$BUILD/download_one")

bench_work "$SIZE_MB"
PORT=${PORT:-$(free_port)}

# map must sit in the http block: the server body below is spliced into the server block, so
# the straggler's rate is chosen per location from the Range header with if.
SERVER="root $WORK/www;
    location /even/ { alias $WORK/www/; limit_rate 10m; }
    location /straggler/ {
      alias $WORK/www/;
      set \$rate 10m;
      if (\$http_range = '') { set \$rate 1280k; }
      if (\$http_range ~ '^bytes=0-') { set \$rate 1280k; }
      limit_rate \$rate;
    }
    location /middle/ {
      alias $WORK/www/;
      set \$rate 10m;
      if (\$http_range ~ '^bytes=(52[89]|53[0-9]|54[0-4])[0-9]{6}-') { set \$rate 1280k; }
      limit_rate \$rate;
    }
    location /conn/ {
      alias $WORK/www/;
      set \$rate 10m;
      if (\$connection = 6) { set \$rate 1280k; }
      limit_rate \$rate;
    }
    location /fast/ { alias $WORK/www/; }"
# A fresh nginx for each download, so that connection numbers start at one.
restart_nginx() {
  if [ -f "$WORK/nginx.pid" ]; then
    local pid; pid=$(cat "$WORK/nginx.pid")
    kill "$pid" 2>/dev/null || true
    while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
    rm -f "$WORK/nginx.pid"
  fi
  start_nginx "$WORK" "$PORT" "$SERVER"
}

# one LABEL COMMAND... -> prints "wall cpu" and checks out/blob.bin
one() {
  rm -f "$WORK/out/"*
  restart_nginx
  ${CPUS:+taskset -c "$CPUS"} /usr/bin/time -o "$WORK/t" -f "%e %U %S" "$@" >/dev/null 2>"$WORK/err" || { cat "$WORK/err" >&2; exit 1; }
  [ "$(sha256sum "$WORK/out/blob.bin" | cut -d' ' -f1)" = "$WANT" ] || { echo "CORRUPT: $*" >&2; exit 1; }
  awk '{ printf "%.2f %.3f\n", $1, $2 + $3 }' "$WORK/t"
}
engine() { one env USERPROFILE="$WORK/home" "$ENGINE" "http://127.0.0.1:$PORT/$1/blob.bin" "$WORK/out" blob.bin; }
aria() {
  one aria2c -q -x12 -s12 -k1M --file-allocation=trunc --allow-overwrite=true -d "$WORK/out" -o blob.bin \
    "http://127.0.0.1:$PORT/$1/blob.bin"
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

: > "$WORK/r.even" ; : > "$WORK/r.strag" ; : > "$WORK/r.aria" ; : > "$WORK/r.mid" ; : > "$WORK/r.amid" ; : > "$WORK/r.conn" ; : > "$WORK/r.aconn" ; : > "$WORK/c.engine" ; : > "$WORK/c.aria"
echo "== $SIZE_MB MiB, $RUNS runs, interleaved =="
for i in $(seq "$RUNS"); do
  e=$(engine even);      echo "$e" >> "$WORK/r.even"
  s=$(engine straggler); echo "$s" >> "$WORK/r.strag"
  a=$(aria straggler);   echo "$a" >> "$WORK/r.aria"
  m=$(engine middle);    echo "$m" >> "$WORK/r.mid"
  am=$(aria middle);     echo "$am" >> "$WORK/r.amid"
  k=$(engine conn);      echo "$k" >> "$WORK/r.conn"
  ak=$(aria conn);       echo "$ak" >> "$WORK/r.aconn"
  ce=$(engine fast);     echo "$ce" >> "$WORK/c.engine"
  ca=$(aria fast);       echo "$ca" >> "$WORK/c.aria"
  echo "run $i: engine even ${e% *} s, engine straggler ${s% *} s, aria2c straggler ${a% *} s;" \
       "middle: engine ${m% *} s, aria2c ${am% *} s; connection: engine ${k% *} s, aria2c ${ak% *} s;" \
       "unthrottled cpu engine ${ce#* } s, aria2c ${ca#* } s"
done
E=$(cut -d' ' -f1 "$WORK/r.even" | median)
S=$(cut -d' ' -f1 "$WORK/r.strag" | median)
A=$(cut -d' ' -f1 "$WORK/r.aria" | median)
M=$(cut -d' ' -f1 "$WORK/r.mid" | median)
AM=$(cut -d' ' -f1 "$WORK/r.amid" | median)
K=$(cut -d' ' -f1 "$WORK/r.conn" | median)
AK=$(cut -d' ' -f1 "$WORK/r.aconn" | median)
CE=$(cut -d' ' -f2 "$WORK/c.engine" | median)
CA=$(cut -d' ' -f2 "$WORK/c.aria" | median)
awk -v e="$E" -v s="$S" -v a="$A" -v m="$M" -v am="$AM" -v k="$K" -v ak="$AK" -v ce="$CE" -v ca="$CA" -v mb="$SIZE_MB" 'BEGIN {
  printf "median wall: engine even %.2f s, engine straggler %.2f s (%.2fx even, target <= 1.15x)\n", e, s, s / e
  printf "             aria2c straggler %.2f s: engine %.2fx aria2c (target <= 0.9x)\n", a, s / a
  printf "middle straggler: engine %.2f s (%.2fx even), aria2c %.2f s: engine %.2fx aria2c\n", m, m / e, am, m / am
  printf "slow connection: engine %.2f s (%.2fx even), aria2c %.2f s: engine %.2fx aria2c\n", k, k / e, ak, k / ak
  printf "median unthrottled cpu per GiB: engine %.2f s, aria2c %.2f s (%.2fx, target <= 1.0x)\n",
    ce * 1024 / mb, ca * 1024 / mb, ce / ca
}'
