#!/usr/bin/env bash
# The desktop window under a fresh Xvfb display (openbox as window manager), timed from inside
# (bench/desktop_first_frame.cpp): start-up to the first listing drawn, then opening a folder of
# COUNT entries side by side with `LC_ALL=C ls -l`, interleaved.
#   bench/desktop.sh [COUNT=100000] [ROUNDS=7] [VIEW=icons] [SCROLL_SECONDS=3]
set -euo pipefail
cd "$(dirname "$0")/.."
COUNT=${1:-100000}
ROUNDS=${2:-7}
VIEW=${3:-icons}
SCROLL=${4:-3}
BUILD=${BUILD:-build}
FOLDER="${TMPDIR:-/tmp}/oskeli-bench/f$COUNT"

[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target desktop_first_frame >/dev/null
source bench/support/bench_folder.sh
make_bench_folder "$FOLDER" "$COUNT"
source tests/gtk/xsession.sh
HOME_DIR=$(mktemp -d)
PIDS_TO_END=()
USERPROFILE="$HOME_DIR" HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR/.config" XDG_DATA_HOME="$HOME_DIR/.local/share" \
  timeout 600 "$BUILD/desktop_first_frame" "$FOLDER" "$ROUNDS" "$VIEW" "$SCROLL"
rm -rf "$HOME_DIR"
