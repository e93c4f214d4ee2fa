#!/usr/bin/env bash
# Runs the borderless window's cases (BorderlessWindowTest.*) of the Windows unit tests in a wine
# prefix of their own, made under an Xvfb display so that its desktop can hold top-level windows
# (every case must run: a skip here is a failure); then moves and resizes the frame probe's window
# with the real pointer (xdotool), through the moves and resizes the page asks for.
set -euo pipefail
tests="$1"
probe="$2"
if [[ -z "${DISPLAY:-}" ]]; then exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"; fi
. "$(dirname "$0")/helpers/display_prefix.sh"
wine "$tests" --gtest_filter='BorderlessWindowTest.*' </dev/null >"$scratch/out" 2>&1 || { cat "$scratch/out"; exit 1; }
cat "$scratch/out"
if grep -q '\[  SKIPPED \]' "$scratch/out"; then echo "cases were skipped"; exit 1; fi
grep -q '\[  PASSED  \] [1-9]' "$scratch/out"

# press X Y DX DY: presses the button at (X, Y), waits for the system's loop, moves by (DX, DY)
# in steps and lets go; the window's rectangle afterwards in $line.
press() {
  local n
  n=$(wc -l <"$scratch/probe")
  xdotool mousemove "$1" "$2" mousedown 1
  waitline $((n + 1))
  [[ "$line" == entered ]] || { echo "no move or sizing loop began"; cat "$scratch/probe"; exit 1; }
  for step in 1 2 3 4; do xdotool mousemove "$(($1 + $3 * step / 4))" "$(($2 + $4 * step / 4))"; done
  xdotool mouseup 1
  waitline $((n + 2))
}
wine "$probe" </dev/null >"$scratch/probe" 2>/dev/null &
pid=$!
waitline 1
read -r _ left top right bottom <<<"$line"
# A press on the title strip moves the window with the pointer.
press $((left + 200)) $((top + 20)) 120 80
read -r what l t r b <<<"$line"
[[ "$what $((l - left)) $((t - top)) $((r - l)) $((b - t))" == "rect 120 80 $((right - left)) $((bottom - top))" ]] ||
  { echo "moved from $left $top $right $bottom to $l $t $r $b"; exit 1; }
# A press elsewhere resizes from the bottom-right corner: never below the minimum size.
press $((r - 30)) $((b - 30)) -900 -700
read -r what l2 t2 r2 b2 <<<"$line"
[[ "$what $l2 $t2 $((r2 - l2)) $((b2 - t2))" == "rect $l $t 820 560" ]] ||
  { echo "resized from $l $t $r $b to $l2 $t2 $r2 $b2"; exit 1; }
echo "moved and resized by the pointer; kept the minimum size"
