#!/usr/bin/env bash
# Browser mode refuses a picture over its size limit after opening it, and closes that descriptor
# once: a second close would close whatever file or socket the program had been given the same
# number in between. The program runs under strace; the thread that opened the picture must close
# its number exactly once before it opens that number again.
# Usage: refused_picture_close.sh (OSKELI_BIN names the program)
set -euo pipefail
command -v strace >/dev/null || { echo "strace is missing (scripts/setup installs it)"; exit 1; }
command -v curl >/dev/null || { echo "curl is missing (scripts/setup installs it)"; exit 1; }
work=$(mktemp -d)
tracer=""
stop() {
    [ -s "$work/pid" ] && kill "$(cat "$work/pid")" 2>/dev/null || true
    wait "$tracer" 2>/dev/null || true
    tracer=""
}
cleanup() {
    [ -z "$tracer" ] || stop
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home"
# Sparse: over the 256 MiB limit without using the disk.
truncate -s 300M "$work/big.png"

# The program's own id comes from the shell that becomes it (a signal to strace would only
# detach it).
USERPROFILE="$work/home" DISPLAY="" strace -f -qq -e trace=openat,close -o "$work/trace" \
    sh -c 'echo $$ >"$1"; exec "$2" --serve' _ "$work/pid" "$OSKELI_BIN" >"$work/out" 2>"$work/err" &
tracer=$!
address=""
for _ in $(seq 600); do
    if [[ $(cat "$work/out") =~ (http://127\.0\.0\.1:[0-9]+)/\?token=([0-9a-f]+) ]]; then
        address=${BASH_REMATCH[1]} token=${BASH_REMATCH[2]}
        break
    fi
    kill -0 "$tracer" 2>/dev/null || break
    sleep 0.1
done
[ -n "$address" ] || { echo "the program printed no address:"; cat "$work/out" "$work/err"; exit 1; }

status=$(curl -s -o /dev/null -w '%{http_code}' -G --data-urlencode "token=$token" \
    --data-urlencode "path=C:${work//\//\\}\\big.png" "$address/file")
[ "$status" = 404 ] || { echo "the oversized picture got $status, not 404"; exit 1; }
stop

# "TID openat(AT_FDCWD, ".../big.png", ...) = N", later "TID close(N) = 0" in the same thread.
# With other threads at work strace may split the call: "TID openat(..." <unfinished ...>" and
# later "TID <... openat resumed>) = N".
result=$(awk -v name="$work/big.png" '
    index($0, "openat(") && index($0, "\"" name "\"") && $NF ~ /^[0-9]+$/ && !tid { tid = $1; fd = $NF; next }
    index($0, "openat(") && index($0, "\"" name "\"") && index($0, "<unfinished") && !tid { waiting = $1; next }
    waiting && $1 == waiting && index($0, "openat resumed") && $NF ~ /^[0-9]+$/ { tid = $1; fd = $NF; waiting = ""; next }
    tid && $1 == tid && index($0, "close(" fd) && $0 ~ ("close\\(" fd "[^0-9]") { closes++ }
    tid && $1 == tid && index($0, "openat(") && $NF == fd { exit }
    END { if (!tid) print "unopened"; else print closes + 0, tid, fd }' "$work/trace")
read -r closes tid fd <<<"$result"
case $closes in
    unopened) echo "the program never opened the picture:"; head -50 "$work/trace"; exit 1 ;;
    1) echo "the refused picture's descriptor was closed once" ;;
    *) echo "the refused picture's descriptor was closed $closes times:"
       grep -E "^$tid +(openat\(.*big\.png|close\($fd[^0-9])" "$work/trace" || true
       exit 1 ;;
esac
