#!/usr/bin/env bash
# The WebView2 runtime is looked for and, where it is missing or fails, the page opens in the web
# browser as before, with one notice on the error stream. A stand-in runtime library (the helper
# fake_webview2_runtime, registered as the runtime in the test prefix) notes how it was called and
# fails. Each case runs the browser-mode start of opens_browser.sh.
set -euo pipefail
exe="$1"
fake="$2"
if [[ -z "${DISPLAY:-}" ]]; then exec xvfb-run -a "$0" "$@"; fi
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
client='{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
hkcu='HKCU\Software\Microsoft\EdgeUpdate'
hklm='HKLM\Software\Wow6432Node\Microsoft\EdgeUpdate'
reg() { wine reg "$@" </dev/null >/dev/null 2>&1; }
forget() { for root in "$hkcu" "$hklm"; do reg delete "$root\\ClientState\\$client" /f || true; reg delete "$root\\Clients\\$client" /f || true; done; }
trap 'forget; rm -rf "$work"' EXIT

# register ROOT NAME VERSION: a runtime folder NAME holding the stand-in, recorded under ROOT.
register() {
  mkdir -p "$work/$2/EBWebView/x64"
  cp "$fake" "$work/$2/EBWebView/x64/EmbeddedBrowserWebView.dll"
  reg add "$1\\ClientState\\$client" /v EBWebView /d "$(winepath -w "$work/$2")" /f
  reg add "$1\\Clients\\$client" /v pv /d "$3" /f
}

# run CASE: starts the program in browser mode; its output in $work/CASE.out, the stand-in's notes
# in $work/CASE.log.
run() {
  : >"$work/$1.log"
  OSKELI_FAKE_WEBVIEW2_LOG="$(winepath -w "$work/$1.log")" PROGRAM_OUT="$work/$1.out" \
    bash "$here/opens_browser.sh" "$exe" >"$work/$1.run" 2>&1 ||
    { echo "$1: no browser mode"; cat "$work/$1.run" "$work/$1.out"; exit 1; }
}
expect() {  # expect CASE FILE TEXT [COUNT]
  local n
  n=$(grep -cF -- "$3" "$work/$1.$2" || true)
  [[ "$n" -eq "${4:-1}" ]] || { echo "$1: '$3' ${n}x in the $2 instead of ${4:-1}x"; cat "$work/$1.$2"; exit 1; }
}

forget
run none
expect none out "opens in your web browser: the WebView2 runtime is not installed"
expect none out "opens in your web browser" 1

register "$hkcu" user 120.0.2210.91
run user
expect user log "called kind=0 reuse=1 options=none sta=yes"
expect user log "dll=$(winepath -w "$work/user")\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"
expect user log "handler called"
expect user out "opens in your web browser: the WebView2 runtime did not start its browser"
folder=$(sed -n 's/^folder=//p' "$work/user.log")
[[ "$folder" == *'\AppData\Local\OskeliFileExplorer\WebView2' ]] || { echo "user data folder: $folder"; exit 1; }
[[ -d "$(winepath -u "$folder")" ]] || { echo "the user data folder was not made: $folder"; exit 1; }

OSKELI_FAKE_WEBVIEW2=refuse run refused
expect refused log "called kind=0"
expect refused log "handler called" 0
expect refused out "opens in your web browser: the WebView2 runtime could not be started"

# The machine's runtime comes before the user's; a record whose version is 0.0.0.0 is what an
# uninstalled runtime leaves behind and is passed over.
register "$hklm" machine 121.0.2277.83
run machine
expect machine log "dll=$(winepath -w "$work/machine")\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"
reg add "$hklm\\Clients\\$client" /v pv /d 0.0.0.0 /f
run uninstalled
expect uninstalled log "dll=$(winepath -w "$work/user")\\EBWebView\\x64\\EmbeddedBrowserWebView.dll"
echo "browser mode with one notice for a missing, failing, refusing and an uninstalled runtime"
