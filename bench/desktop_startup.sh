#!/usr/bin/env bash
# Start-up of the desktop window as a user sees it: the screen of a fresh Xvfb display (openbox as
# window manager) is recorded with ffmpeg while the program starts, ROUNDS times. Per round:
#   - first pixels: the first recorded frame that differs from the empty screen;
#   - first listing: the first frame whose listing area equals the settled one (of the last frame
#     recorded, the start-up folder listed); the page's background animates, so only that area
#     is compared. Both from the program's launch, by the frames' wall-clock stamps; frames are
#     compared by ffmpeg's checksums of their pixels.
# FOLDER (optional) is passed as the start-up argument; without it the page opens its first drive.
#   bench/desktop_startup.sh [ROUNDS=5] [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
ROUNDS=${1:-5}
FOLDER=${2:-}
BUILD=${BUILD:-build}
FPS=50
SECONDS_RECORDED=6
# The listing's tiles in the window as the window manager places it on the 1600x1000 screen
# (left of the panel's edge, where an overlay scroll bar fades).
LISTING_AREA=960:400:440:360

[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target oskeli-file-explorer >/dev/null
source tests/gtk/xsession.sh
WORK=$(mktemp -d)
PIDS_TO_END=()

# "N PTS_SECONDS CHECKSUM" per recorded frame, of the whole screen (1) or of the listing's area
# (3); x11grab stamps frames with the wall clock.
frame_list() {
  grep "Parsed_showinfo_$1 " "$WORK/ff.log" | grep -o 'n: *[0-9]* pts:[0-9]* .* checksum:[0-9A-F]*' |
    awk '{ n = $2; sub("pts:", "", $3); c = $NF; sub(".*checksum:", "", c); printf "%d %.6f %s\n", n, $3 / 1e6, c }'
}

pixels=() listing=()
for ((r = 1; r <= ROUNDS; r++)); do
  rm -rf "$WORK/home"
  mkdir -p "$WORK/home"
  ffmpeg -loglevel info -f x11grab -framerate $FPS -i "$DISPLAY" -frames:v $((FPS * SECONDS_RECORDED)) -copyts \
    -filter_complex "[0]split[a][b];[a]showinfo[whole];[b]crop=$LISTING_AREA,showinfo[area]" \
    -map "[whole]" -f null - -map "[area]" -frames:v $((FPS * SECONDS_RECORDED)) -f null - >"$WORK/ff.log" 2>&1 &
  FF=$!
  wait_until 10 grep -q "n: *1 " "$WORK/ff.log"
  launch=$(date +%s.%N)
  USERPROFILE="$WORK/home" HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" \
    XDG_DATA_HOME="$WORK/home/.local/share" "$BUILD/oskeli-file-explorer" ${FOLDER:+"$FOLDER"} >/dev/null 2>&1 &
  APP=$!
  PIDS_TO_END+=("$APP")
  wait "$FF" || true
  kill "$APP" 2>/dev/null || true
  wait "$APP" 2>/dev/null || true
  frame_list 1 >"$WORK/whole.txt"
  frame_list 3 >"$WORK/area.txt"
  read -r _ _ empty < <(head -1 "$WORK/whole.txt")
  read -r _ _ settled < <(tail -1 "$WORK/area.txt")
  first_pixels=$(awk -v l="$launch" -v e="$empty" '$2 >= l && $3 != e { printf "%.0f", ($2 - l) * 1000; exit }' "$WORK/whole.txt")
  first_listing=$(awk -v l="$launch" -v s="$settled" '$2 >= l && $3 == s { printf "%.0f", ($2 - l) * 1000; exit }' "$WORK/area.txt")
  echo "round $r: first pixels ${first_pixels:-?} ms, first listing ${first_listing:-?} ms"
  pixels+=("${first_pixels:-0}")
  listing+=("${first_listing:-0}")
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
echo "desktop start-up as seen on screen: median first pixels $(median "${pixels[@]}") ms, first listing $(median "${listing[@]}") ms"
[ -n "${KEEP:-}" ] && echo "kept $WORK" || rm -rf "$WORK"
