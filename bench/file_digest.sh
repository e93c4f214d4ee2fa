#!/usr/bin/env bash
# What checking a finished download costs: the engine's file check (SHA-256, then SHA-256 and
# SHA-512 together, as when a link and a server name both) against sha256sum and sha512sum, on the
# same file, interleaved, the file in the page cache (as right after a download).
#   bench/file_digest.sh [SIZE_MB] [RUNS]   (defaults 1024 and 3)
set -euo pipefail
cd "$(dirname "$0")/.."
SIZE_MB=${1:-1024}
RUNS=${2:-3}
BUILD=${BUILD:-build}
[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target file_digest >/dev/null
WORK=$(mktemp -d /tmp/oskeli-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
head -c $((SIZE_MB * 1048576)) /dev/urandom > "$WORK/blob.bin"
WANT=$(sha256sum "$WORK/blob.bin" | cut -d' ' -f1)
timed() { /usr/bin/time -f "%e s wall, %U+%S s cpu" "$@" 2>&1 >/dev/null | tail -1; }
for i in $(seq "$RUNS"); do
  echo "== run $i, ${SIZE_MB} MiB =="
  echo "engine sha256:          $(echo "$WANT" | "$BUILD/file_digest" "$WORK/blob.bin")"
  echo "sha256sum:              $(timed sha256sum "$WORK/blob.bin")"
  echo "engine sha256+sha512:   $(echo "$WANT" | "$BUILD/file_digest" "$WORK/blob.bin" sha512)"
  echo "sha256sum, sha512sum:   $(timed sha256sum "$WORK/blob.bin") / $(timed sha512sum "$WORK/blob.bin")"
done
