#!/usr/bin/env bash
# Drag and drop between the desktop window and another program, with a real pointer (XTEST) and
# the X drag-and-drop protocol: files dropped from another program are copied into the folder
# shown or onto the folder entry under the pointer (moved with Shift, also when Shift goes up with
# the button), through the paste's conflict question; an entry dragged out hands the other
# program its file URI; the page never navigates away.
set -uo pipefail
source "$(dirname "$0")/xsession.sh"

export USERPROFILE="$XTMP/home"
shown="$XTMP/shown folder" outside="$XTMP/outside"
mkdir -p "$USERPROFILE" "$shown/sub" "$outside"
echo inside >"$shown/inside.txt"
echo one >"$outside/one.txt"
echo two >"$outside/two é.txt"
echo other >"$outside/inside.txt"

coproc PROBE { exec "$OSKELI_PROBE" app "$shown" 2>"$XTMP/probe.err"; }
PROBE_PID_SAVED=$PROBE_PID
PIDS_TO_END+=("$PROBE_PID_SAVED")
IN=${PROBE[1]}
OUT=${PROBE[0]}
reply() { local line; read -t 30 -r line <&"$OUT" && printf '%s' "$line"; }
ask() { printf '%s\n' "$1" >&"$IN"; reply; }
# The page's answer to the expression $1, as text.
value() { ask "eval window.b_probe_say(String($1))" >/dev/null; reply; }
value_is() { [ "$(value "$1")" = "$2" ]; }

wid=$(find_window OskeliHostProbe 60) || { echo "not ok - the window appears"; cat "$XTMP/probe.err"; finish; exit 1; }
wait_until 60 value_is "lastEntries.length" 2 || { echo "not ok - the folder is shown"; finish; exit 1; }
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
read -r wx wy _ _ < <(geometry_of "$wid")
ask "eval $(tr '\n' ' ' <<'JS'
window.__center = function (name) {
  const el = Array.from(document.querySelectorAll('#file-list [data-path]')).find(function (e) {
    return e.getAttribute('data-path').replace(/\\/g, '/').split('/').pop() === name;
  });
  if (!el) return '';
  const r = el.getBoundingClientRect();
  return Math.round(r.left + r.width / 2) + ' ' + Math.round(r.top + r.height / 2);
};
window.__overs = 0; window.__starts = 0; window.__page = location.href;
document.addEventListener('dragover', function () { window.__overs++; }, true);
document.addEventListener('dragstart', function () { window.__starts++; }, true);
JS
)" >/dev/null
# Screen point of the entry named $1.
entry_point() { local c; c=$(value "__center('$1')"); [ -n "$c" ] && read -r ex ey <<<"$c" && echo "$((wx + ex)) $((wy + ey))"; }
page_kept() { value_is "location.href === window.__page && !!document.getElementById('file-list')" true; }

# Starts another program's window at ($2, $3), $1 "source" or "target", $4...: its arguments;
# sets PEER_PID and PEER_WID.
PEER_OUT="" PEER_PID="" PEER_WID=""
peer() {
  local mode=$1 x=$2 y=$3; shift 3
  PEER_OUT="$XTMP/peer.$RANDOM"
  "$OSKELI_DND_PEER" "$mode" "$x" "$y" "$@" >"$PEER_OUT" 2>&1 &
  PIDS_TO_END+=("$!")
  PEER_PID=$!
  wait_until 30 grep -q ready "$PEER_OUT" || return 1
  PEER_WID=""
  wait_until 30 eval 'PEER_WID=$(xdotool search --onlyvisible --name "dnd $mode" | tail -1); [ -n "$PEER_WID" ]'
}
centre_of() { local x y w h; read -r x y w h < <(geometry_of "$1"); echo "$((x + w / 2)) $((y + h / 2))"; }
seen_more() { [ "$(value "window.$1")" -gt "$2" ]; }

# Presses at ($1,$2), moves in steps to ($3,$4) and releases there, with Shift held when $5 is
# "shift". The release waits until the page has seen the drag arrive ($6: counter, "overs" for a
# drag into the window) or leave by the drag start ("starts"). With $5 "shift-up-at-drop" Shift
# goes up after the button but before the window handles the drop, as when a person lets go of
# both at once: the window is stopped over the release and continued once Shift is up.
drag() {
  local before; before=$(value "window.__$6")
  xdotool mousemove "$1" "$2"; sleep 0.3
  [ "$5" != none ] && xdotool keydown shift
  xdotool mousedown 1
  local i
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10)); sleep 0.1
  done
  wait_until 20 seen_more "__$6" "$before" || echo "  the page did not see the drag"
  xdotool mousemove $(($3 + 2)) $(($4 + 2)); sleep 0.3
  [ "$5" = shift-up-at-drop ] && kill -STOP "$PROBE_PID_SAVED"
  xdotool mouseup 1
  [ "$5" != none ] && xdotool keyup shift
  [ "$5" = shift-up-at-drop ] && kill -CONT "$PROBE_PID_SAVED"
  return 0
}

# 1. A file dropped onto the empty part of the list is copied into the folder shown.
peer source 0 0 "$outside/one.txt" || { echo "not ok - the drag source appears"; finish; exit 1; }
read -r fx fy < <(centre_of "$PEER_WID")
drag "$fx" "$fy" $((wx + 900)) $((wy + 600)) none overs
check "a dropped file is copied into the folder shown" wait_until 30 test -f "$shown/one.txt"
check "and stays where it was" test -f "$outside/one.txt"
check "the page stays" page_kept
check "the list shows the new file" wait_until 30 value_is "lastEntries.length" 3
kill "$PEER_PID" 2>/dev/null

# 2. With Shift, onto the folder entry under the pointer: moved into that folder.
peer source 0 0 "$outside/two é.txt" || { echo "not ok - the drag source appears"; finish; exit 1; }
read -r fx fy < <(centre_of "$PEER_WID")
read -r sx sy < <(entry_point sub)
drag "$fx" "$fy" "$sx" "$sy" shift overs
check "a file dropped onto a folder entry with Shift is moved into it" wait_until 30 test -f "$shown/sub/two é.txt"
check "and is gone from where it was" wait_until 10 test ! -e "$outside/two é.txt"
check "not into the folder shown" test ! -e "$shown/two é.txt"
kill "$PEER_PID" 2>/dev/null

# 2b. Shift let go with the button still makes it a move: the keys held at the last motion count.
echo three >"$outside/three.txt"
peer source 0 0 "$outside/three.txt" || { echo "not ok - the drag source appears"; finish; exit 1; }
read -r fx fy < <(centre_of "$PEER_WID")
read -r sx sy < <(entry_point sub)
drag "$fx" "$fy" "$sx" "$sy" shift-up-at-drop overs
check "a file dropped with Shift let go at the release lands in the folder entry" wait_until 30 test -f "$shown/sub/three.txt"
check "and is moved, not copied" wait_until 10 test ! -e "$outside/three.txt"
kill "$PEER_PID" 2>/dev/null

# 3. A name already taken asks the paste's question; "Keep both" keeps both.
peer source 0 0 "$outside/inside.txt" || { echo "not ok - the drag source appears"; finish; exit 1; }
read -r fx fy < <(centre_of "$PEER_WID")
drag "$fx" "$fy" $((wx + 900)) $((wy + 600)) none overs
check "a name taken asks the paste's conflict question" wait_until 30 value_is "conflictOpen()" true
ask "eval document.getElementById('paste-conflict-keep').click()" >/dev/null
check "and Keep both copies it under a new name" wait_until 30 test -f "$shown/inside (2).txt"
check "the file there is kept" test "$(cat "$shown/inside.txt")" = inside
kill "$PEER_PID" 2>/dev/null

# 4. An entry dragged out of the window gives the other program its file URI; nothing moves.
got="$XTMP/received.txt"
peer target 1440 0 "$got" || { echo "not ok - the drop target appears"; finish; exit 1; }
read -r tx ty < <(centre_of "$PEER_WID")
read -r ix iy < <(entry_point inside.txt)
drag "$ix" "$iy" "$tx" "$ty" none starts
check "the other program receives a file list" wait_until 30 test -s "$got"
uri_of() { printf 'file://%s' "$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$1")"; }
uri=$(printf '%s\r\n' "$(uri_of "$shown/inside.txt")")
check "holding the dragged entry's file URI" test "$(cat "$got")" = "$uri"
[ "$(cat "$got")" = "$uri" ] || echo "  got: $(cat "$got" | od -c)"
check "the entry stays in place" test -f "$shown/inside.txt"
check "the page stays" page_kept

# 4b. With two entries selected, the drag carries both.
rm -f "$got"
read -r ax ay < <(entry_point inside.txt)
read -r bx by < <(entry_point one.txt)
# A plain click selects the first alone (Ctrl+click would add to what is selected now), Ctrl+click adds the second.
xdotool mousemove "$ax" "$ay" click 1; xdotool keydown ctrl; xdotool mousemove "$bx" "$by" click 1; xdotool keyup ctrl
check "two entries are selected" wait_until 10 value_is "selectedFiles.length" 2
drag "$bx" "$by" "$tx" "$ty" none starts
check "the other program receives both file URIs" wait_until 30 test -s "$got"
both=$(printf '%s\n' "$(uri_of "$shown/inside.txt")" "$(uri_of "$shown/one.txt")" | sort)
check "and only those" test "$(tr -d '\r' <"$got" | sed '/^$/d' | sort)" = "$both"

# 5. An entry dropped back onto its own window where nothing takes it (the title area): its file
# list names a file URL, which the web view would open in place of the page.
kill "$PEER_PID" 2>/dev/null
read -r ix iy < <(entry_point inside.txt)
drag "$ix" "$iy" $((wx + 600)) $((wy + 60)) none starts
check "an entry dropped where nothing takes it leaves the page in place" page_kept
check "and moves nothing" test -f "$shown/inside.txt"

printf 'quit\n' >&"$IN"
ended() { ! kill -0 "$PROBE_PID_SAVED" 2>/dev/null; }
check "the probe ends when asked" wait_until 20 ended
finish
