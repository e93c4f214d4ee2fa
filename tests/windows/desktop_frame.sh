#!/usr/bin/env bash
# Runs the borderless window's cases (BorderlessWindowTest.*) of the Windows unit tests in a wine
# prefix of their own, made under an Xvfb display so that its desktop can hold top-level windows.
# Every case must run: a skip here is a failure.
set -euo pipefail
tests="$1"
if [[ -z "${DISPLAY:-}" ]]; then exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"; fi
scratch=$(mktemp -d)
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
# A server of this prefix's own, detached from every stream (see scripts/test-windows).
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1
wine "$tests" --gtest_filter='BorderlessWindowTest.*' </dev/null >"$scratch/out" 2>&1 || { cat "$scratch/out"; exit 1; }
cat "$scratch/out"
if grep -q '\[  SKIPPED \]' "$scratch/out"; then echo "cases were skipped"; exit 1; fi
grep -q '\[  PASSED  \] [1-9]' "$scratch/out"
