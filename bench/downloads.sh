#!/usr/bin/env bash
# Download engine against aria2c and curl, same run, from nginx on loopback.
#   bench/downloads.sh [SIZE_MB] [ROUNDS]   (defaults 1024 and 5); CPUS=0,1 pins everything
# Throttled: limit_rate 10m per connection, wall time compared (target: at most 1.05x aria2c).
# Unthrottled: CPU seconds (user + system) per GiB compared (target: at most 1.0x aria2c).
# The tools take turns within each round, in a rotating order; median (min-max) of the rounds.
# Every result is checked by SHA-256. Needs: nginx, aria2c, curl (scripts/setup installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/nginx_loopback.sh
. bench/support/rounds.sh
pin_this_script "$@"
SIZE_MB=${1:-1024}
ROUNDS=${2:-5}
. bench/support/engine_blob.sh
PORT=${PORT:-$(free_port)}

start_nginx "$WORK" "$PORT" "root $WORK/www;
    location /slow/ { alias $WORK/www/; limit_rate 10m; }
    location /fast/ { alias $WORK/www/; }"

# run NAME COMMAND...: prints "wall cpu" (user + system seconds) and checks the file out/NAME.
run() {
  local name=$1; shift
  rm -f "$WORK/out/"*
  /usr/bin/time -o "$WORK/time.txt" -f "%e %U %S" "$@" >/dev/null 2>"$WORK/cmd.err" || { cat "$WORK/cmd.err" >&2; return 1; }
  local wall user sys got
  read -r wall user sys < <(tail -1 "$WORK/time.txt")
  got=$(sha256sum "$WORK/out/$name" | cut -d' ' -f1)
  [ "$got" = "$WANT" ] || { echo "CORRUPT download by $LABEL" >&2; return 1; }
  awk -v w="$wall" -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f %.2f\n", w, u + s }'
}

TOOLS=("oskeli engine" "aria2c -x12 -s12 -k1M" "curl")
tool() {  # tool INDEX URL
  case $1 in
    0) run blob.bin env USERPROFILE="$WORK/home" "$ENGINE" "$2" "$WORK/out" blob.bin ;;
    1) run blob.bin aria2c -q -x12 -s12 -k1M --file-allocation=trunc --allow-overwrite=true -d "$WORK/out" -o blob.bin "$2" ;;
    2) run blob.bin curl -s -o "$WORK/out/blob.bin" "$2" ;;
  esac
}

for mode in slow fast; do
  URL="http://127.0.0.1:$PORT/$mode/blob.bin"
  declare -a walls0=() walls1=() walls2=() cpus0=() cpus1=() cpus2=()
  for ((r = 0; r < ROUNDS; r++)); do
    for k in 0 1 2; do
      i=$(( (r + k) % 3 ))
      LABEL=${TOOLS[$i]}
      read -r w c < <(tool "$i" "$URL")
      eval "walls$i+=(\"$w\"); cpus$i+=(\"$c\")"
    done
  done
  echo "== $mode ($SIZE_MB MiB, sha256 checked, median (min-max) of $ROUNDS rounds) =="
  for i in 0 1 2; do
    eval "w=(\"\${walls$i[@]}\"); c=(\"\${cpus$i[@]}\")"
    cpg=(); for x in "${c[@]}"; do cpg+=("$(awk -v x="$x" -v mb="$SIZE_MB" 'BEGIN { printf "%.2f", x * 1024 / mb }')"); done
    printf '%-24s wall %s s   cpu/GiB %s s\n' "${TOOLS[$i]}" "$(summary "${w[@]}")" "$(summary "${cpg[@]}")"
  done
  echo "engine/aria2c: wall $(ratio "$(median "${walls0[@]}")" "$(median "${walls1[@]}")"), cpu $(ratio "$(median "${cpus0[@]}")" "$(median "${cpus1[@]}")")"
done
