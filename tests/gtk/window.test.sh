#!/usr/bin/env bash
# The real program's desktop window: no decorations, title, WM_CLASS, size and centring, a
# minimum size the window manager keeps, an icon, a page that is drawn, a clean close, and the
# desktop entry that `cmake --install` lays down.
set -uo pipefail
source "$(dirname "$0")/xsession.sh"

CONVERT=/usr/bin/convert
[ -x "$CONVERT" ] || CONVERT=convert
# A blank in the temporary folder: the page's file URL then holds it unescaped.
export USERPROFILE="$XTMP/home" TMPDIR="$XTMP/tmp dir"
mkdir -p "$USERPROFILE" "$TMPDIR"
"$OSKELI_BIN" >"$XTMP/app.out" 2>"$XTMP/app.err" &
APP=$!
PIDS_TO_END+=("$APP")

wid=$(find_window OskeliFileExplorer 60) || { echo "not ok - the window appears"; cat "$XTMP/app.err"; finish; exit 1; }
props=$(xprop -id "$wid")

has_prop() { grep -qF -- "$1" <<<"$props"; }
check "title" has_prop 'WM_NAME(UTF8_STRING) = "OskeliFileExplorer v2.0.0"'
check "WM_CLASS from the application id" has_prop 'WM_CLASS(STRING) = "OskeliFileExplorer", "OskeliFileExplorer"'
# _MOTIF_WM_HINTS: flags with the decorations bit (2) set, and decorations 0.
no_decorations() { grep -qE '^_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x[0-9a-f]*[2367abef], 0x[0-9a-f]+, 0x0,' <<<"$props"; }
check "no decorations" no_decorations
check "minimum size 820 x 560 in the size hints" has_prop 'program specified minimum size: 820 by 560'
check "the window manager may resize it" has_prop '_NET_WM_ACTION_RESIZE'
check "an icon is set from the embedded icon" has_prop '_NET_WM_ICON(CARDINAL)'
icon_file() { compgen -G "$TMPDIR/oskeli-icon-*.ico" >/dev/null; }
check "the icon is written to oskeli-icon-*.ico" icon_file

geometry_is() { [ "$(geometry_of "$wid")" = "$1" ]; }
check "1280 x 820, centred on the 1600 x 1000 screen" wait_until 10 geometry_is "160 90 1280 820"

xdotool windowsize "$wid" 400 300
check "the window manager keeps the minimum size" wait_until 10 geometry_is "160 90 820 560"
xdotool windowsize "$wid" 1000 700
check "and resizes it above the minimum" wait_until 10 geometry_is "160 90 1000 700"

# Drawn: the window holds many colours (text on a background), not one flat fill.
colours() { import -window "$wid" "$XTMP/shot.png" 2>/dev/null && "$CONVERT" "$XTMP/shot.png" -format '%k' info: 2>/dev/null; }
drawn() { local n; n=$(colours); [ -n "$n" ] && [ "$n" -gt 16 ]; }
check "a screenshot of the window is not blank" wait_until 60 drawn

# Alt+F4 asks the window manager to close the window: the program ends and removes its files.
# On a busy machine the key can arrive before the window manager has given the window the focus,
# and then goes nowhere: it is pressed again, with the window activated, until the program ends.
ended() { ! kill -0 "$APP" 2>/dev/null; }
close_requested() {
  local tries
  for tries in $(seq 10); do
    xdotool windowactivate --sync "$wid" >/dev/null 2>&1 || true
    xdotool key alt+F4
    wait_until 2 ended && return 0
  done
  return 1
}
check "a close request ends the program" close_requested
no_temp_files() { ! compgen -G "$TMPDIR/oskeli-*" >/dev/null; }
check "the temporary page and icon files are removed" no_temp_files

prefix="$XTMP/prefix"
cmake --install "$(dirname "$OSKELI_BIN")" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/oskeli-file-explorer.desktop"
entry_has() { grep -qx -- "$1" "$entry"; }
check "the desktop entry is installed" test -f "$entry"
check "its StartupWMClass matches WM_CLASS" entry_has 'StartupWMClass=OskeliFileExplorer'
check "its icon name is the installed icon" entry_has 'Icon=oskeli-file-explorer'
icons_installed() {
  local s
  for s in 16 32 48 256; do [ -f "$prefix/share/icons/hicolor/${s}x${s}/apps/oskeli-file-explorer.png" ] || return 1; done
}
check "the icons are installed" icons_installed
if command -v desktop-file-validate >/dev/null; then check "the desktop entry is valid" desktop-file-validate "$entry"; fi

finish
