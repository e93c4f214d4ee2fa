#!/usr/bin/env bash
# Drags files out of a window with the real pointer (xdotool) in a wine prefix of its own on an
# Xvfb display: the host's file drag (host/windows/file_drag) from the drag probe's window onto a
# window standing for another program, which reads the CF_HDROP list and "Preferred DropEffect";
# let go over the window itself, the drag ends as "here" at that point of its client area, with the
# keys held; Escape cancels it.
set -euo pipefail
probe="$1"
if [[ -z "${DISPLAY:-}" ]]; then exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"; fi
. "$(dirname "$0")/helpers/display_prefix.sh"

# expect N TEXT: line N of the probe is TEXT.
expect() {
  waitline "$1"
  [[ "$line" == "$2" ]] || { echo "line $1: '$line', not '$2'"; cat "$scratch/probe"; exit 1; }
}
# drag X Y TX TY: presses at (X, Y), moves to (TX, TY) in steps and lets go.
drag() {
  xdotool mousemove "$1" "$2" mousedown 1
  for step in 1 2 3 4 5 6; do xdotool mousemove "$(($1 + ($3 - $1) * step / 6))" "$(($2 + ($4 - $2) * step / 6))"; done
  xdotool mouseup 1
}
long="C:\\$(printf 'l%.0s' $(seq 1 280)).txt"
wine "$probe" 'C:\files\a b.txt' 'D:\other\ü.png' "$long" </dev/null >"$scratch/probe" 2>/dev/null &
pid=$!
waitline 1
read -r _ sx sy tx ty <<<"$line"

# Onto the other program: it reads every path, the preferred copy, and reports its copy.
drag $((sx + 50)) $((sy + 50)) $((tx + 200)) $((ty + 150))
expect 2 'dropped C:\files\a b.txt'
expect 3 'dropped D:\other\ü.png'
expect 4 "dropped \\\\?\\$long"
expect 5 'preferred 1'
expect 6 'ended {"ended":"elsewhere"}'

# Let go over the window itself: the point in its client area, for the page to drop onto.
drag $((sx + 50)) $((sy + 50)) $((sx + 250)) $((sy + 120))
expect 7 'ended {"ended":"here","x":250,"y":120,"ctrl":false,"shift":false}'

# With Shift held as it is let go there, the page is told so (it moves the entries).
xdotool keydown shift
drag $((sx + 50)) $((sy + 50)) $((sx + 100)) $((sy + 200))
xdotool keyup shift
expect 8 'ended {"ended":"here","x":100,"y":200,"ctrl":false,"shift":true}'

# Escape ends the drag with nothing dropped.
xdotool mousemove $((sx + 50)) $((sy + 50)) mousedown 1
xdotool mousemove $((sx + 80)) $((sy + 80)) key Escape mousemove $((tx + 100)) $((ty + 100)) mouseup 1
expect 9 'ended {"ended":"cancelled"}'
echo "files dragged out to another program, back onto the window, and cancelled"
