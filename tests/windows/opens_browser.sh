#!/usr/bin/env bash
# Started without --serve on a desktop, the Windows executable opens its page in the default web
# browser and ends a few seconds after the last page went away. Under wine the default browser is
# winebrowser: pointed here at a stand-in that notes the address, which Chromium then opens.
# PROGRAM_OUT, when set, names the file that keeps what the program wrote.
set -euo pipefail
exe="$1"
if [[ -z "${DISPLAY:-}" ]]; then exec xvfb-run -a "$0" "$@"; fi
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
pid=
printf '#!/bin/sh\nprintf "%%s" "$1" > "%s/url"\n' "$work" > "$work/browser"
chmod +x "$work/browser"
wine reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$work/browser" /f </dev/null >/dev/null 2>&1
wine "$exe" </dev/null >"${PROGRAM_OUT:-$work/out}" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  [[ -s "$work/url" ]] && break
  kill -0 "$pid" 2>/dev/null || { echo "the program ended before opening its page"; exit 1; }
  sleep 0.1
done
[[ -s "$work/url" ]] || { echo "no page was opened in the browser"; exit 1; }
url=$(cat "$work/url")
[[ "$url" =~ ^http://127\.0\.0\.1:[0-9]+/\?token=[0-9a-f]{32}$ ]] || { echo "opened: $url"; exit 1; }
node "$(dirname "$0")/helpers/visit_page.js" "$url"
# The page is gone: the program ends on its own.
for _ in $(seq 1 600); do
  kill -0 "$pid" 2>/dev/null || { wait "$pid" && echo "ended after its page went away"; exit 0; }
  sleep 0.1
done
echo "still running a minute after its page went away"
exit 1
