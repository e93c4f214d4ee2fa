#!/usr/bin/env bash
# A walk over many small folders (a search) costs the folder's own calls and a status call per
# name that matches, nothing more per folder: counted with strace, no timing. Three calls more
# per folder (asking the system how many processors it has, a status call for a reservation) once
# made a search of /usr as slow as `find`.
# Usage: walk_syscalls.sh SEARCH_TREE_BENCH
set -euo pipefail
bench=$1
command -v strace >/dev/null || { echo "strace is missing (scripts/setup installs it)"; exit 1; }
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
folders=300
for i in $(seq 1 $folders); do
  mkdir -p "$tree/d$i"
  : >"$tree/d$i/match-$i.txt"
  : >"$tree/d$i/other-a"
  : >"$tree/d$i/other-b"
done
counts="$tree.counts"
trap 'rm -rf "$tree" "$counts"' EXIT
strace -f -c -o "$counts" "$bench" "$tree" match 1 >/dev/null
calls() { awk -v n="$1" '$NF == n {print $4}' "$counts" | head -1; }
opens=$(calls openat); stats=$(calls newfstatat)
opens=${opens:-0} stats=${stats:-0}
# The program's own start (libraries, locale) opens a few dozen files once.
echo "folders $((folders + 1)), matches $folders: openat $opens, newfstatat $stats"
fail=0
(( opens <= folders + 80 )) || { echo "more than one open per folder"; fail=1; }
(( stats <= folders + 80 )) || { echo "more than one status call per match"; fail=1; }
exit $fail
