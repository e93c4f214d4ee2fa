#!/usr/bin/env bash
# The desktop host with a test page: bindings, rejections, signal order, background dispatch,
# page-load scripts, local pictures, navigation policy, focus and the work-area toggle.
set -uo pipefail
source "$(dirname "$0")/xsession.sh"

out="$XTMP/probe.out"
timeout 250 "$OSKELI_PROBE" selftest "$OSKELI_SRC/tests/gtk/probe_page.html" >"$out" 2>"$XTMP/probe.err"
rc=$?
cat "$out"
passed=$(grep -c '^ok - ' "$out" || true)
failed=$(grep -c '^not ok - ' "$out" || true)
if [ "$rc" -ne 0 ] && [ "$failed" -eq 0 ]; then
  echo "not ok - the probe ended with status $rc"; failed=1
  tail -20 "$XTMP/probe.err"
fi
# Every check of the page must have reported: a page that stops early fails here.
if [ "$passed" -lt 32 ] && [ "$failed" -eq 0 ]; then echo "not ok - only $passed checks reported"; failed=1; fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
