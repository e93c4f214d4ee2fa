# Sourced by the GTK tests: starts a fresh Xvfb display with the openbox window manager (it
# honours minimum sizes, moves and resizes as a desktop would), and offers helpers for looking at
# windows. Every wait is bounded.
#
# Xvfb picks its own free display number (-displayfd), so sessions started side by side, or right
# after another one ended, never meet on one display; a session that does not come up is retried.

XTMP=$(mktemp -d)
XVFB_PID=""
WM_PID=""
PIDS_TO_END=()
export NO_AT_BRIDGE=1

stop_display() {
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && wait "$XVFB_PID" 2>/dev/null
  WM_PID=""
  XVFB_PID=""
  return 0
}
end_session() {
  local p
  for p in "${PIDS_TO_END[@]}"; do kill "$p" 2>/dev/null || true; done
  stop_display
  rm -rf "$XTMP"
}
trap end_session EXIT

# Polls a command until it succeeds, for at most $1 seconds.
wait_until() {
  local limit=$1; shift
  local end=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.2
  done
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
display_ready() { grep -q '[0-9]' "$XTMP/display"; }

start_display() {
  : >"$XTMP/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$XTMP/display" >"$XTMP/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_until 20 display_ready || return 1
  export DISPLAY=":$(tr -dc 0-9 <"$XTMP/display")"
  openbox --sm-disable >"$XTMP/openbox.log" 2>&1 &
  WM_PID=$!
  wait_until 20 wm_running
}

for attempt in 1 2 3; do
  start_display && break
  echo "# display attempt $attempt did not come up"
  cat "$XTMP/xvfb.log" "$XTMP/openbox.log" 2>/dev/null
  stop_display
  [ "$attempt" -eq 3 ] && { echo "window manager did not start"; exit 1; }
done

# The id of the first viewable window with WM_CLASS class $1, waiting up to $2 seconds.
find_window() {
  local id="" end=$((SECONDS + $2))
  while [ -z "$id" ]; do
    id=$(xdotool search --onlyvisible --class "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.2
  done
  echo "$id"
}

# "x y width height" of a window on the root.
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}'
}

# Result counting: check NAME COMMAND... records one case.
PASSED=0
FAILED=0
check() {
  local name=$1; shift
  if "$@"; then PASSED=$((PASSED + 1)); echo "ok - $name"; else FAILED=$((FAILED + 1)); echo "not ok - $name"; fi
}
finish() {
  echo "$PASSED passed, $FAILED failed"
  [ "$FAILED" -eq 0 ]
}
