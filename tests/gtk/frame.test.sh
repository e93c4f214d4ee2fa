#!/usr/bin/env bash
# The page moves, resizes and minimises the undecorated window through the host, with a real
# pointer under a window manager; and the clipboard talks to another X client (xclip).
set -uo pipefail
source "$(dirname "$0")/xsession.sh"

coproc PROBE { exec "$OSKELI_PROBE" interactive "$OSKELI_SRC/tests/gtk/probe_page.html" 2>"$XTMP/probe.err"; }
PROBE_PID_SAVED=$PROBE_PID  # bash unsets PROBE_PID when the probe ends
PIDS_TO_END+=("$PROBE_PID_SAVED")
IN=${PROBE[1]}
OUT=${PROBE[0]}
reply() { local line; read -t 30 -r line <&"$OUT" && printf '%s' "$line"; }
ask() { printf '%s\n' "$1" >&"$IN"; reply; }

[ "$(reply)" = "ready" ] || { echo "not ok - the probe page loads"; cat "$XTMP/probe.err"; finish; exit 1; }
wid=$(find_window OskeliHostProbe 30) || { echo "not ok - the probe window appears"; finish; exit 1; }
xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true

# Presses inside the page at offset ($1,$2) from the window's corner, moves the pointer by
# ($3,$4) in steps, and releases; the page's mousedown handler calls the method $5 and says when
# the host has answered, so the pointer moves only once the window system has the drag.
drag() {
  local x y w h
  read -r x y w h < <(geometry_of "$wid")
  ask "eval window.__onDown = function () { $5.then(function () { window.b_probe_say('called'); }); };" >/dev/null
  xdotool mousemove $((x + $1)) $((y + $2)); sleep 0.3
  xdotool mousedown 1
  [ "$(reply)" = "called" ] || echo "  the page did not call $5"
  sleep 0.3
  local i
  for i in 1 2 3 4 5; do xdotool mousemove_relative -- $(($3 / 5)) $(($4 / 5)); sleep 0.1; done
  sleep 0.3
  xdotool mouseup 1; sleep 0.3
}
geometry_is() { [ "$(geometry_of "$wid")" = "$1" ]; }
shift_of() {  # the geometry $1 moved by x,y and grown by w,h
  local x y w h; read -r x y w h <<<"$1"
  echo "$((x + $2)) $((y + $3)) $((w + $4)) $((h + $5))"
}

g=$(geometry_of "$wid")
drag 400 300 120 70 "backend.win_drag()"
check "win_drag moves the window with the pointer" wait_until 10 geometry_is "$(shift_of "$g" 120 70 0 0)"

g=$(geometry_of "$wid")
read -r _ _ w h <<<"$g"
drag $((w - 3)) $((h - 3)) -100 -60 "backend.win_resize('bottom-right')"
check "win_resize('bottom-right') resizes from that corner" wait_until 10 geometry_is "$(shift_of "$g" 0 0 -100 -60)"

g=$(geometry_of "$wid")
drag 3 300 -80 0 "backend.win_resize('left')"
check "win_resize('left') resizes from the left edge" wait_until 10 geometry_is "$(shift_of "$g" -80 0 80 0)"

g=$(geometry_of "$wid")
drag 3 3 50 50 "backend.win_resize('top-left')"
check "win_resize('top-left') resizes from that corner" wait_until 10 geometry_is "$(shift_of "$g" 50 50 -50 -50)"

g=$(geometry_of "$wid")
read -r _ _ w h <<<"$g"
drag $((w - 3)) $((h - 3)) -1000 -1000 "backend.win_resize('bottom-right')"
read -r gx gy _ _ <<<"$g"
check "a resize stops at the minimum size" wait_until 10 geometry_is "$gx $gy 820 560"

for edge in Left middle "" "bottom-right " TOP; do
  g=$(geometry_of "$wid")
  drag 300 200 90 40 "backend.win_resize('$edge')"
  sleep 0.5
  check "win_resize('$edge') does nothing" geometry_is "$g"
done

# A right click opens no menu of the browser's own: no new window is mapped.
shown_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }
ask "eval window.__onDown = null;" >/dev/null
before=$(shown_windows)
read -r x y _ _ < <(geometry_of "$wid")
xdotool mousemove $((x + 300)) $((y + 300)) click 3
sleep 1.5
check "a right click opens no context menu" test "$(shown_windows)" = "$before"

ask "eval backend.win_minimize();" >/dev/null
iconic() { xprop -id "$wid" WM_STATE | grep -q 'Iconic'; }
check "win_minimize iconifies the window" wait_until 10 iconic

# Clipboard: what the host offers, read by another client.
clip_out() { xclip -selection clipboard -o -t "$1" 2>/dev/null; }
ask "clip-set-files copy /tmp/a b.txt	/tmp/ü#1.txt" >/dev/null
uri_list=$(clip_out text/uri-list | od -An -c | tr -s ' ')
expected=$(printf 'file:///tmp/a%%20b.txt\r\nfile:///tmp/%%C3%%BC%%231.txt\r\n' | od -An -c | tr -s ' ')
check "files are offered as text/uri-list" test "$uri_list" = "$expected"
check "and as x-special/gnome-copied-files, marked copy" \
  test "$(clip_out x-special/gnome-copied-files)" = "$(printf 'copy\nfile:///tmp/a%%20b.txt\nfile:///tmp/%%C3%%BC%%231.txt')"
check "the host reads its own file list back" test "$(ask clip-get-files)" = "$(printf 'files\t/tmp/a b.txt\t/tmp/ü#1.txt')"
ask "clip-set-files cut /srv/x" >/dev/null
check "a cut is marked cut" test "$(clip_out x-special/gnome-copied-files)" = "$(printf 'cut\nfile:///srv/x')"

ask "clip-set-text über ✓ text" >/dev/null
check "text is offered as UTF-8" test "$(clip_out UTF8_STRING)" = "über ✓ text"

ask "clip-set-files copy " >/dev/null
check "an empty file list empties the clipboard, text included" \
  test "$(ask clip-get-text) $(ask clip-get-files)" = 'text "" files'
check "and offers nothing to other clients" test -z "$(clip_out UTF8_STRING)$(clip_out text/uri-list)"

# What another client offers, read by the host. serve TYPE TEXT makes xclip the owner.
XCLIP=""
serve() {
  [ -n "$XCLIP" ] && kill "$XCLIP" 2>/dev/null
  printf "$2" | xclip -quiet -selection clipboard -t "$1" -i >/dev/null 2>&1 &
  XCLIP=$!; PIDS_TO_END+=("$XCLIP")
  owned() { [ "$(clip_out "$1" | od -An -c)" = "$(printf "$2" | od -An -c)" ]; }
  wait_until 10 owned "$1" "$2"
}
serve UTF8_STRING 'héllo\nwörld'
check "the host reads another client's text" test "$(ask clip-get-text)" = 'text "héllo\nwörld"'
serve text/uri-list 'file:///x/y%%20z\r\nhttp://example.invalid/\r\nfile:///w\r\n'
got=$(ask clip-get-files)
check "the host reads another client's file list, files only" test "$got" = "$(printf 'files\t/x/y z\t/w')"
[ "$got" = "$(printf 'files\t/x/y z\t/w')" ] || echo "  got: $got"
kill "$XCLIP" 2>/dev/null

printf 'quit\n' >&"$IN"
ended() { ! kill -0 "$PROBE_PID_SAVED" 2>/dev/null; }
check "the probe ends when asked" wait_until 20 ended
finish
