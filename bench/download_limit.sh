#!/usr/bin/env bash
# What a speed limit costs: CPU seconds (user + system) per GiB of the engine without a limit and
# with one, from nginx on loopback, the same file each round.
#   bench/download_limit.sh [SIZE_MB] [ROUNDS] [LIMIT_MB]   (defaults 1024, 5 and 200 MB/s)
# Target: limited at most 1.0x unlimited. Every result is checked by SHA-256; CPUS=0,1 pins
# everything. Needs nginx (scripts/setup installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/nginx_loopback.sh
. bench/support/rounds.sh
pin_this_script "$@"
SIZE_MB=${1:-1024}
ROUNDS=${2:-5}
LIMIT_MB=${3:-200}
. bench/support/engine_blob.sh
PORT=${PORT:-$(free_port)}
start_nginx "$WORK" "$PORT" "root $WORK/www;"
URL="http://127.0.0.1:$PORT/blob.bin"

# run [LIMIT]: prints "wall cpu" and checks the file.
run() {
  rm -f "$WORK/out/"*
  local extra=()
  [ $# -eq 0 ] || extra=(2000 16777216 "$1")
  /usr/bin/time -o "$WORK/time.txt" -f "%e %U %S" env USERPROFILE="$WORK/home" "$ENGINE" "$URL" "$WORK/out" blob.bin \
    "${extra[@]}" >/dev/null 2>"$WORK/cmd.err" || { cat "$WORK/cmd.err" >&2; return 1; }
  local wall user sys got
  read -r wall user sys < <(tail -1 "$WORK/time.txt")
  got=$(sha256sum "$WORK/out/blob.bin" | cut -d' ' -f1)
  [ "$got" = "$WANT" ] || { echo "CORRUPT download" >&2; return 1; }
  awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f %.2f\n", w, u + s }'
}

walls0=(); walls1=(); cpus0=(); cpus1=()
for ((r = 0; r < ROUNDS; r++)); do
  for k in 0 1; do
    i=$(( (r + k) % 2 ))
    if [ "$i" = 0 ]; then read -r w c < <(run); else read -r w c < <(run $((LIMIT_MB * 1048576))); fi
    eval "walls$i+=(\"$w\"); cpus$i+=(\"$(awk -v x="$c" -v mb="$SIZE_MB" 'BEGIN { printf "%.2f", x * 1024 / mb }')\")"
  done
done
echo "== $SIZE_MB MiB, sha256 checked, median (min-max) of $ROUNDS rounds =="
printf '%-24s wall %s s   cpu/GiB %s s\n' "unlimited" "$(summary "${walls0[@]}")" "$(summary "${cpus0[@]}")"
printf '%-24s wall %s s   cpu/GiB %s s\n' "limited to $LIMIT_MB MB/s" "$(summary "${walls1[@]}")" "$(summary "${cpus1[@]}")"
echo "limited/unlimited: cpu $(ratio "$(median "${cpus1[@]}")" "$(median "${cpus0[@]}")"), wall $(ratio "$(median "${walls1[@]}")" "$(median "${walls0[@]}")")"
