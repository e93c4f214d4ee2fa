# Sourced by the tests that drive a probe's windows with the real pointer on an Xvfb display: a
# wine prefix of their own in $scratch, removed at the end with the probe whose process is $pid,
# and waitline for the probe's output in $scratch/probe.
scratch=$(mktemp -d)
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
pid=
trap '[[ -n "$pid" ]] && kill "$pid" 2>/dev/null; wineserver -k >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
# A server of this prefix's own, detached from every stream (see scripts/test-windows).
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1

# waitline N: waits (at most a minute) until the probe has printed N lines; the Nth in $line.
waitline() {
  for _ in $(seq 1 600); do
    if [[ $(wc -l <"$scratch/probe") -ge $1 ]]; then line=$(sed -n "${1}p" "$scratch/probe" | tr -d "\r"); return; fi
    kill -0 "$pid" 2>/dev/null || { echo "the probe ended"; cat "$scratch/probe"; exit 1; }
    sleep 0.1
  done
  echo "the probe printed no line $1"; cat "$scratch/probe"; exit 1
}
