#!/usr/bin/env bash
# Extracting a zip opens each file it writes once and looks at each folder on the way once, not
# every folder from the root for every entry: counted with strace, no timing. libarchive's own
# link check did that and made extraction slower than unzip.
# Usage: extract_syscalls.sh ARCHIVES_BENCH
set -euo pipefail
bench=$1
command -v strace >/dev/null || { echo "strace is missing (scripts/setup installs it)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/support/small_tree.sh"
small_tree "$work/tree/deep/er"
"$bench" compress "$work/tree" "$work/t.zip" >/dev/null
mkdir -p "$work/a/b/c/d/e/out"
strace -f -c -o "$work/counts" "$bench" extract "$work/t.zip" "$work/a/b/c/d/e/out" >/dev/null
calls() { awk -v n="$1" '$NF == n {print $4}' "$work/counts" | head -1; }
opens=$(calls openat); stats=$(calls newfstatat)
opens=${opens:-0} stats=${stats:-0}
echo "files $files: openat $opens, newfstatat $stats"
cmp -s "$work/tree/deep/er/d7/f3.txt" "$work/a/b/c/d/e/out/tree/deep/er/d7/f3.txt" || { echo "not extracted"; exit 1; }
fail=0
# The program's own start opens a few dozen files once.
(( opens <= files + 80 )) || { echo "more than one open per file"; fail=1; }
(( stats <= 6 * files + 80 )) || { echo "status calls for every folder on the way of every entry"; fail=1; }
exit $fail
