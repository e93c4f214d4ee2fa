#!/usr/bin/env bash
# Download engine against aria2c and curl, same run, from nginx on loopback.
#   bench/downloads.sh [SIZE_MB]   (default 1024)
# Throttled: limit_rate 10m per connection, wall time compared (target: at most 1.05x aria2c).
# Unthrottled: CPU seconds (user + system) per GiB compared (target: at most 1.0x aria2c).
# Every result is checked by SHA-256. Needs: nginx, aria2c, curl (scripts/setup installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/nginx_loopback.sh
SIZE_MB=${1:-1024}
BUILD=${BUILD:-build}
cmake --build "$BUILD" --target download_one >/dev/null
ENGINE=$(realpath "$BUILD/download_one")

WORK=$(mktemp -d /tmp/oskeli-bench-XXXXXX)
chmod 755 "$WORK"  # nginx workers read the file as another user
PORT=${PORT:-18093}
cleanup() {
  [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

mkdir -p "$WORK/www" "$WORK/out" "$WORK/home" "$WORK/logs"
head -c $((SIZE_MB * 1048576)) /dev/urandom > "$WORK/www/blob.bin"
WANT=$(sha256sum "$WORK/www/blob.bin" | cut -d' ' -f1)

start_nginx "$WORK" "$PORT" "root $WORK/www;
    location /slow/ { alias $WORK/www/; limit_rate 10m; }
    location /fast/ { alias $WORK/www/; }"

# run NAME COMMAND...: prints wall, user+sys CPU seconds and checks the file out/NAME.
run() {
  local name=$1; shift
  rm -f "$WORK/out/"*
  /usr/bin/time -o "$WORK/time.txt" -f "%e %U %S" "$@" >/dev/null 2>"$WORK/cmd.err" || { cat "$WORK/cmd.err"; return 1; }
  local t
  t=$(tail -1 "$WORK/time.txt")
  local got
  got=$(sha256sum "$WORK/out/$name" | cut -d' ' -f1)
  local ok=ok; [ "$got" = "$WANT" ] || ok=CORRUPT
  read -r wall user sys <<<"$t"
  awk -v n="$LABEL" -v w="$wall" -v u="$user" -v s="$sys" -v mb="$SIZE_MB" -v ok="$ok" \
    'BEGIN { printf "%-24s wall %7.2f s   cpu %6.2f s   cpu/GiB %6.2f s   sha256 %s\n", n, w, u+s, (u+s)*1024/mb, ok }'
}

for mode in slow fast; do
  URL="http://127.0.0.1:$PORT/$mode/blob.bin"
  echo "== $mode ($SIZE_MB MiB) =="
  LABEL="oskeli engine" run blob.bin env USERPROFILE="$WORK/home" "$ENGINE" "$URL" "$WORK/out" blob.bin
  LABEL="aria2c -x12 -s12 -k1M" run blob.bin aria2c -q -x12 -s12 -k1M --file-allocation=trunc \
    --allow-overwrite=true -d "$WORK/out" -o blob.bin "$URL"
  LABEL="curl" run blob.bin curl -s -o "$WORK/out/blob.bin" "$URL"
done
