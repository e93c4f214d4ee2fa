#!/usr/bin/env bash
# The desktop window on a strongly scaled screen (GDK_SCALE=2 on 1600 x 1000: a work area of
# 800 x 500 scaled pixels) starts inside the work area, centred, with a minimum size it can keep,
# and its caption buttons on screen.
set -uo pipefail
source "$(dirname "$0")/xsession.sh"

CONVERT=/usr/bin/convert
[ -x "$CONVERT" ] || CONVERT=convert
export USERPROFILE="$XTMP/home" TMPDIR="$XTMP/tmp"
mkdir -p "$USERPROFILE" "$TMPDIR"
GDK_SCALE=2 "$OSKELI_BIN" >"$XTMP/app.out" 2>"$XTMP/app.err" &
APP=$!
PIDS_TO_END+=("$APP")

wid=$(find_window OskeliFileExplorer 60) || { echo "not ok - the window appears"; cat "$XTMP/app.err"; finish; exit 1; }

# The work area of the screen in device pixels: "x y width height" of _NET_WORKAREA's first entry.
read -r AX AY AW AH < <(xprop -root _NET_WORKAREA | sed -E 's/.*= //; s/,//g' | awk '{print $1, $2, $3, $4}')
inside_work_area() {
  local x y w h
  read -r x y w h < <(geometry_of "$wid")
  [ "$x" -ge "$AX" ] && [ "$y" -ge "$AY" ] && [ $((x + w)) -le $((AX + AW)) ] && [ $((y + h)) -le $((AY + AH)) ]
}
centred() {
  local x y w h
  read -r x y w h < <(geometry_of "$wid")
  local dx=$(((x - AX) - (AX + AW - x - w))) dy=$(((y - AY) - (AY + AH - y - h)))
  [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]
}
fills_work_area() {  # 1280 x 820 scaled by 2 cannot fit: the window takes the whole work area
  local x y w h
  read -r x y w h < <(geometry_of "$wid")
  [ "$w" -eq "$AW" ] && [ "$h" -eq "$AH" ]
}
check "the work area is known ($AW x $AH)" test "${AW:-0}" -gt 0
check "the window starts inside the work area" wait_until 10 inside_work_area
check "it is as large as the work area" wait_until 10 fills_work_area
check "and centred in it" centred

# The minimum size in the hints fits the work area too (device pixels).
min_fits() {
  local mw mh
  read -r mw mh < <(xprop -id "$wid" WM_NORMAL_HINTS | sed -nE 's/.*program specified minimum size: ([0-9]+) by ([0-9]+).*/\1 \2/p')
  [ -n "${mw:-}" ] && [ "$mw" -le "$AW" ] && [ "$mh" -le "$AH" ]
}
check "the minimum size fits the work area" min_fits

# A resize below the start size is kept at the fitted minimum, never pushed past the screen.
xdotool windowsize "$wid" 200 200
small_inside() { inside_work_area && local g; g=$(geometry_of "$wid"); read -r _ _ w h <<<"$g"; [ "$w" -le "$AW" ] && [ "$h" -le "$AH" ] && [ "$w" -gt 200 ]; }
check "a smaller size stops at the minimum, on screen" wait_until 10 small_inside

# The caption buttons are drawn at the window's top right corner, and that corner is on the
# screen: look for the strip's glyph colour (#e6e6e6) there in a picture of the whole screen.
xdotool windowsize "$wid" "$AW" "$AH"
xdotool windowmove "$wid" "$AX" "$AY"
corner_has_glyphs() {
  local x y w h
  read -r x y w h < <(geometry_of "$wid")
  # The three 46 x 32 buttons, at scale 2: the last 276 x 64 device pixels of the top edge.
  local cx=$((x + w - 276)) cy=$y
  [ "$cx" -ge 0 ] && [ $((x + w)) -le 1600 ] && [ "$cy" -ge 0 ] && [ $((cy + 64)) -le 1000 ] || return 1
  import -window root "$XTMP/screen.png" 2>/dev/null || return 1
  local n
  n=$("$CONVERT" "$XTMP/screen.png" -crop "276x64+$cx+$cy" +repage -fill black -fuzz 6% +opaque '#e6e6e6' \
      -fill white -opaque '#e6e6e6' -format '%[fx:mean*w*h]' info: 2>/dev/null) || return 1
  [ "${n%.*}" -gt 20 ]
}
check "the caption buttons are on screen" wait_until 60 corner_has_glyphs

finish
