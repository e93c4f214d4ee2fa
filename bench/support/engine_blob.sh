# Sourced by the download benches after nginx_loopback.sh: builds the engine's one-download tool
# (ENGINE), makes WORK (removed, with its nginx stopped, when the script ends) and a random
# blob of SIZE_MB MiB in WORK/www/blob.bin with its SHA-256 in WANT.
BUILD=${BUILD:-build}
[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target download_one >/dev/null
ENGINE=$(realpath "$BUILD/download_one")

WORK=$(mktemp -d /tmp/oskeli-bench-XXXXXX)
chmod 755 "$WORK"  # nginx workers read the file as another user
cleanup() {
  [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

mkdir -p "$WORK/www" "$WORK/out" "$WORK/home" "$WORK/logs"
head -c $((SIZE_MB * 1048576)) /dev/urandom > "$WORK/www/blob.bin"
WANT=$(sha256sum "$WORK/www/blob.bin" | cut -d' ' -f1)
