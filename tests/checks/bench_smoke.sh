#!/usr/bin/env bash
# A bench script run once at a tiny size: it must run to its end and print its figure (PATTERN,
# an extended regular expression its output must match). Nothing is timed or compared: this only
# keeps the benches from rotting as the code they measure changes.
# Usage: bench_smoke.sh PATTERN COMMAND...   (from the repository; BUILD names the build folder)
set -euo pipefail
pattern=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
out="$scratch/out.log"
mkdir -p "$scratch/tmp"
if ! TMPDIR="$scratch/tmp" BENCH_PREBUILT=1 "$@" >"$out" 2>&1; then
  cat "$out"
  echo "the bench failed"
  exit 1
fi
grep -qE "$pattern" "$out" || { cat "$out"; echo "no figure matching: $pattern"; exit 1; }
tail -3 "$out"
