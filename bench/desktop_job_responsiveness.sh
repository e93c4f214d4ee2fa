#!/usr/bin/env bash
# bench/job_responsiveness.js in the desktop window: the real page and bindings in WebKitGTK under
# a fresh Xvfb (tests/gtk/host_probe app), get_version every 20 ms, idle and during a paste of
# SMALL files of 16 KiB and one file of LARGE MiB pasted side by side into the folder shown.
#   bench/desktop_job_responsiveness.sh [SMALL=20000] [LARGE=1024]
set -euo pipefail
cd "$(dirname "$0")/.."
SMALL=${1:-20000}
LARGE=${2:-1024}
BUILD=${BUILD:-build}
SRC="${TMPDIR:-/tmp}/oskeli-bench/jobs-$SMALL-$LARGE"
[ -n "${BENCH_PREBUILT:-}" ] || cmake --build "$BUILD" --target host_probe >/dev/null
if [ ! -f "$SRC/large.bin" ]; then
  for ((i = 0; i < SMALL; i++)); do
    d="$SRC/d$((i / 500))"; ((i % 500 == 0)) && mkdir -p "$d"
    head -c 16384 /dev/zero >"$d/f$i.bin"
  done
  head -c $((LARGE << 20)) /dev/zero >"$SRC/large.bin"
fi
source tests/gtk/xsession.sh
PIDS_TO_END=()
export USERPROFILE="$XTMP/home" HOME="$XTMP/home" XDG_CONFIG_HOME="$XTMP/home/.config" XDG_DATA_HOME="$XTMP/home/.local/share"
mkdir -p "$USERPROFILE" "$XTMP/dest"
coproc PROBE { exec "$BUILD/host_probe" app "$XTMP/dest" 2>"$XTMP/probe.err"; }
PIDS_TO_END+=("$PROBE_PID")
IN=${PROBE[1]} OUT=${PROBE[0]}
ask() { printf '%s\n' "$1" >&"$IN"; }
line() { local l; read -t "$1" -r l <&"$OUT" && printf '%s' "$l"; }
# The sources in the page's form, one JSON list.
sources=$(python3 - "$SRC" <<'PY'
import json, os, sys
src = sys.argv[1]
out = [os.path.join(src, "large.bin")]
for d in sorted(os.listdir(src)):
    if d != "large.bin":
        out += [os.path.join(src, d, f) for f in sorted(os.listdir(os.path.join(src, d)))]
print(json.dumps(["C:" + p.replace("/", "\\") for p in out]))
PY
)
printf 'window.__sources = %s;\n' "$sources" >"$XTMP/sources.js"
# Sent as one line: no // comments in it.
read -r -d '' SAMPLER <<'JS' || true
window.__bench = function () {
  const sample = (stop) => new Promise((resolve) => {
    const times = [];
    const once = () => {
      if (stop()) { resolve(times); return; }
      const t0 = performance.now();
      backend.get_version().then(() => { times.push(performance.now() - t0); setTimeout(once, 20); });
    };
    once();
  });
  const summary = (label, t) => {
    const s = t.slice().sort((a, b) => a - b), at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
    if (s.length === 0) return label + ": 0 calls"; /* a job over before the first call was timed */
    return label + ": " + s.length + " calls, median " + at(0.5).toFixed(1) + " ms, p95 " + at(0.95).toFixed(1) +
      " ms, max " + s[s.length - 1].toFixed(1) + " ms, over 100 ms: " + s.filter((x) => x > 100).length;
  };
  const idleEnd = performance.now() + 3000;
  sample(() => performance.now() > idleEnd).then((idle) => {
    window.b_probe_say(summary("idle", idle));
    let done = false;
    const t0 = performance.now();
    startPasteJob(JSON.stringify(window.__sources), "copy", currentPath, {}, () => { done = true; });
    return sample(() => done).then((during) => {
      window.b_probe_say(summary("during the copy (" + ((performance.now() - t0) / 1000).toFixed(1) + " s)", during));
      window.b_probe_say("end");
    });
  });
};
JS
find_window OskeliHostProbe 60 >/dev/null
# Waits for the folder to be shown, then loads the sources and runs.
until [ "$(ask "eval window.b_probe_say(String(typeof lastEntries !== 'undefined' && currentPath !== ''))"; line 10; line 10)" = "donetrue" ]; do sleep 0.5; done
ask "eval $(tr '\n' ' ' <<<"$SAMPLER")"; line 10 >/dev/null
ask "eval $(cat "$XTMP/sources.js")"; line 30 >/dev/null
ask "eval window.__bench()"; line 10 >/dev/null
while l=$(line 300); do [ "$l" = end ] && break; echo "$l"; done
ask quit
