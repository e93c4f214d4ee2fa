#!/usr/bin/env bash
# Listing a zip opened as a folder reads its headers without a status call per entry: counted with
# strace, no timing. glibc looked at /etc/localtime again for every entry's DOS time while TZ was
# unset, which made listing a 10,000-entry zip slower than `unzip -l`.
# Usage: list_syscalls.sh ARCHIVES_BENCH
set -euo pipefail
bench=$1
command -v strace >/dev/null || { echo "strace is missing (scripts/setup installs it)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/support/small_tree.sh"
small_tree "$work/tree"
# Without extra fields (-X) every entry's time is a DOS time in local time.
(cd "$work" && zip -qrX t.zip tree)
(unset TZ; strace -f -c -o "$work/counts" "$bench" list "$work/t.zip" 'tree\d7') >"$work/out"
grep -q "15 in" "$work/out" || { echo "not listed: $(cat "$work/out")"; exit 1; }
stats=$(awk '$NF == "newfstatat" {print $4}' "$work/counts" | head -1)
stats=${stats:-0}
echo "entries $files: newfstatat $stats"
# The program's own start looks at a few dozen files once.
(( stats <= 80 )) || { echo "status calls for every entry"; exit 1; }
