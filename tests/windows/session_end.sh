#!/usr/bin/env bash
# The end of the user's session under wine, which makes top-level windows only when its desktop is
# on a display: a wine prefix of its own, started on Xvfb, runs the session-end cases of the unit
# tests. A skip counts as a failure here.
set -euo pipefail
tests="$1"
if [[ -z "${DISPLAY:-}" ]]; then exec xvfb-run -a "$0" "$@"; fi
scratch=$(mktemp -d)
export WINEPREFIX="$scratch/wine"
mkdir -p "$WINEPREFIX"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT
# Detached from every stream, as a server left behind would keep ctest waiting on its output.
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1
status=0
out=$(wine "$tests" --gtest_filter='WinSessionEnd.*' </dev/null 2>&1) || status=$?
echo "$out"
[[ "$status" == 0 ]] || exit 1
if grep -q '\[  SKIPPED \]' <<<"$out"; then echo "skipped although the desktop is on a display"; exit 1; fi
grep -q '\[  PASSED  \] 1 test' <<<"$out"
