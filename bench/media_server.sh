#!/usr/bin/env bash
# Media server against nginx (sendfile on), both on loopback, same file, same run.
#   bench/media_server.sh [SIZE_MB] [RANGES] [ROUNDS]   (defaults 1024, 2000 and 5)
#   FIRST_BYTE_ROUNDS=N (default 9) rounds of the first-byte test; FIRST_BYTE_ONLY=1 runs only it.
#   CPUS=0,1 pins both servers and the clients to those cores (the CI machine has two).
# Whole file: curl to /dev/null, ROUNDS interleaved rounds (ABBA), MiB/s and the server's CPU
# per GiB (steadier than speed on a busy machine), median (min-max) of the rounds.
# Seeking: RANGES requests of 256 KiB at random offsets on one kept-alive connection, the way a
# media element jumps around a file, in the same rounds; requests per second.
# First byte: rounds of 200 new connections each asking for one small range, the two servers'
# rounds interleaved (ABBA); the time from connecting to the first byte of the answer, each
# round's median and 95th percentile, and the median of those over the rounds and of the rounds'
# ratios media server / nginx.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/nginx_loopback.sh
. bench/support/rounds.sh
pin_this_script "$@"
SIZE_MB=${1:-1024}
RANGES=${2:-2000}
ROUNDS=${3:-5}
FIRST_BYTE_ROUNDS=${FIRST_BYTE_ROUNDS:-9}
BUILD=${BUILD:-build}
[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target media_serve >/dev/null
SERVE=$(realpath "$BUILD/media_serve")

WORK=$(mktemp -d /tmp/oskeli-bench-XXXXXX)
chmod 755 "$WORK"  # nginx workers read the file as another user
PORT=${PORT:-$(free_port)}
TOKEN=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
cleanup() {
  [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null || true
  [ -n "${SERVE_PID:-}" ] && kill "$SERVE_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

mkdir -p "$WORK/www" "$WORK/logs"
head -c $((SIZE_MB * 1048576)) /dev/urandom > "$WORK/www/movie.mkv"

start_nginx "$WORK" "$PORT" "root $WORK/www;"

mkfifo "$WORK/serve.in"
"$SERVE" "$TOKEN" < "$WORK/serve.in" > "$WORK/serve.out" &
SERVE_PID=$!
exec 3>"$WORK/serve.in"  # the server runs while this stays open
for _ in $(seq 50); do [ -s "$WORK/serve.out" ] && break; sleep 0.1; done
MPORT=$(head -1 "$WORK/serve.out")
[ "$MPORT" != "0" ] || { echo "media server: no port"; exit 1; }

MEDIA_URL="http://127.0.0.1:$MPORT/file?path=$(python3 -c 'import sys,urllib.parse;print(urllib.parse.quote(sys.argv[1],safe=""))' "$WORK/www/movie.mkv")&token=$TOKEN"
NGINX_URL="http://127.0.0.1:$PORT/movie.mkv"
cat "$WORK/www/movie.mkv" > /dev/null  # both read from the page cache

ticks() {  # user + system clock ticks a process has used
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

whole_file() {  # one whole-file run: "MiB/s CPU-seconds-per-GiB" of the server
  local url=$1 pid=$2 s t0 t1
  t0=$(ticks "$pid")
  s=$(curl -s -o /dev/null -w '%{speed_download}' "$url")
  t1=$(ticks "$pid")
  awk -v s="$s" -v t=$((t1 - t0)) -v hz="$(getconf CLK_TCK)" -v mb="$SIZE_MB" \
    'BEGIN { printf "%.0f %.3f\n", s / 1048576, t / hz / (mb / 1024) }'
}

seeks() {  # requests per second for RANGES random 256 KiB ranges on one connection
  python3 - "$1" "$RANGES" "$SIZE_MB" <<'PY'
import http.client, random, sys, time, urllib.parse
url, n, size = urllib.parse.urlsplit(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]) << 20
target = url.path + ("?" + url.query if url.query else "")
c = http.client.HTTPConnection(url.hostname, url.port)
rnd = random.Random(7)
t = time.perf_counter()
for _ in range(n):
    a = rnd.randrange(0, max(1, size - 262144))
    c.request("GET", target, headers={"Range": "bytes=%d-%d" % (a, a + 262143)})
    r = c.getresponse()
    body = r.read()
    assert r.status == 206 and len(body) == 262144, (r.status, len(body))
print("%.0f" % (n / (time.perf_counter() - t)))
PY
}

first_byte() {  # interleaved rounds of new connections to both servers: medians, p95s, ratios
  python3 - "$MEDIA_URL" "$NGINX_URL" "$FIRST_BYTE_ROUNDS" <<'PY'
import socket, statistics, sys, time, urllib.parse
def prepared(u):
    url = urllib.parse.urlsplit(u)
    target = url.path + ("?" + url.query if url.query else "")
    req = ("GET %s HTTP/1.1\r\nHost: %s:%d\r\nRange: bytes=1000-4999\r\nConnection: close\r\n\r\n"
           % (target, url.hostname, url.port)).encode()
    return (url.hostname, url.port), req
def round_of(server, n=200):  # median and p95 of n connections, in microseconds
    addr, req = server
    times = []
    for _ in range(n):
        t = time.perf_counter()
        s = socket.create_connection(addr)
        s.sendall(req)
        s.recv(1)
        times.append(time.perf_counter() - t)
        while s.recv(65536):
            pass
        s.close()
    times.sort()
    return times[n // 2] * 1e6, times[n * 95 // 100] * 1e6
media, nginx = prepared(sys.argv[1]), prepared(sys.argv[2])
rounds = int(sys.argv[3])
m, g = [], []
round_of(media, 50), round_of(nginx, 50)  # warm both
for r in range(rounds):  # ABBA: neither server always goes first
    if r % 2: g.append(round_of(nginx)); m.append(round_of(media))
    else: m.append(round_of(media)); g.append(round_of(nginx))
med = statistics.median
ratio = sorted(a[0] / b[0] for a, b in zip(m, g))
for name, rs in (("media server", m), ("nginx", g)):
    print("%-13s median %6.0f us   p95 %6.0f us" % (name, med(x[0] for x in rs), med(x[1] for x in rs)))
print("media/nginx   median of round ratios %.3f   (rounds: %s)" % (med(ratio), " ".join("%.2f" % x for x in ratio)))
PY
}

if [ -z "${FIRST_BYTE_ONLY:-}" ]; then
  NGINX_WORKER=$(pgrep -P "$(cat "$WORK/nginx.pid")" | head -1)
  m_speed=() m_cpu=() m_seek=() n_speed=() n_cpu=() n_seek=()
  for ((r = 0; r < ROUNDS; r++)); do  # ABBA: neither server always goes first
    if ((r % 2 == 0)); then order=(media nginx); else order=(nginx media); fi
    for who in "${order[@]}"; do
      if [ "$who" = media ]; then
        read -r sp cpu < <(whole_file "$MEDIA_URL" "$SERVE_PID"); m_speed+=("$sp"); m_cpu+=("$cpu")
        m_seek+=("$(seeks "$MEDIA_URL")")
      else
        read -r sp cpu < <(whole_file "$NGINX_URL" "$NGINX_WORKER"); n_speed+=("$sp"); n_cpu+=("$cpu")
        n_seek+=("$(seeks "$NGINX_URL")")
      fi
    done
  done
  echo "== whole file, $SIZE_MB MiB, and $RANGES random 256 KiB ranges on one connection: median (min-max) of $ROUNDS rounds =="
  echo "media server  $(summary "${m_speed[@]}") MiB/s   server CPU $(summary "${m_cpu[@]}") s/GiB   seeks $(summary "${m_seek[@]}") req/s"
  echo "nginx         $(summary "${n_speed[@]}") MiB/s   server CPU $(summary "${n_cpu[@]}") s/GiB   seeks $(summary "${n_seek[@]}") req/s"
  echo "media/nginx   CPU per GiB $(ratio "$(median "${m_cpu[@]}")" "$(median "${n_cpu[@]}")")   seeks $(ratio "$(median "${m_seek[@]}")" "$(median "${n_seek[@]}")")"
fi
echo "== time to first byte, new connection ($FIRST_BYTE_ROUNDS rounds of 200, interleaved) =="
first_byte
# The same bytes from both, from a third of the way into the file.
from=$((SIZE_MB * 1048576 / 3))
cmp <(curl -s -r "$from-$((from + 65535))" "$MEDIA_URL") <(curl -s -r "$from-$((from + 65535))" "$NGINX_URL") && echo "same bytes: ok"
