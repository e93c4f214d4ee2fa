# Sourced by the GTK tests: re-runs the calling script inside a fresh Xvfb display with the openbox
# window manager (it honours minimum sizes, moves and resizes as a desktop would), and offers
# helpers for looking at windows. Every wait is bounded.
if [ -z "${OSKELI_XSESSION:-}" ]; then
  exec env OSKELI_XSESSION=1 NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" bash "$0" "$@"
fi

XTMP=$(mktemp -d)
openbox --sm-disable >"$XTMP/openbox.log" 2>&1 &
WM_PID=$!
PIDS_TO_END=()
end_session() {
  local p
  for p in "${PIDS_TO_END[@]}"; do kill "$p" 2>/dev/null || true; done
  kill "$WM_PID" 2>/dev/null || true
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
wait_until 20 wm_running || { echo "window manager did not start"; cat "$XTMP/openbox.log"; exit 1; }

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
