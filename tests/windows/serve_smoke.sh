#!/usr/bin/env bash
# The Windows executable under wine in browser mode: it starts, serves the embedded page with the
# bridge on loopback, and the page reaches the Linux side.
set -euo pipefail
exe="$1"
out=$(mktemp)
wine "$exe" --serve </dev/null >"$out" 2>/dev/null &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -f "$out"' EXIT
url=""
for _ in $(seq 1 1200); do
  url=$(grep -o 'http://127\.0\.0\.1:[0-9]*/?token=[0-9a-f]*' "$out" | head -1 || true)
  [[ -n "$url" ]] && break
  kill -0 "$pid" 2>/dev/null || { echo "the program ended before serving"; exit 1; }
  sleep 0.1
done
[[ -n "$url" ]] || { echo "no address announced"; exit 1; }
page=$(curl -fsS "$url")
grep -q '</html>' <<<"$page" || { echo "no page served"; exit 1; }
grep -q 'b_list_directory' <<<"$page" || { echo "no bridge in the page"; exit 1; }
grep -q 'ui/js/startup.js\|connectSignals' <<<"$page" || { echo "the page's scripts are missing"; exit 1; }
code=$(curl -s -o /dev/null -w '%{http_code}' "${url%%\?*}?token=wrong")
[[ "$code" != 200 ]] || { echo "a wrong token was let in"; exit 1; }
echo "served $(wc -c <<<"$page") bytes at $url"
