#!/usr/bin/env bash
# tests/checks/service_boundary.sh against small trees: a clean one passes, and a service that
# reads JSON, parses with nlohmann itself, or sends a toast text of its own is named, as is a
# listed reader that reads nothing any more.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/service_boundary.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

put() {  # put FILE LINE: appends LINE to FILE
    mkdir -p "$(dirname "$1")"
    printf '%s\n' "$2" >>"$1"
}
readersIn() {  # every listed reader reads its file
    local dir=$1 f
    for f in settings/config.cpp settings/quick_access.cpp downloads/history.cpp downloads/part_file.cpp \
        downloads/saved_jobs.cpp update/release_info.cpp fs/paste_staging.cpp; do
        put "$dir/src/$f" '#include "util/json_read.h"'
    done
}

run() {  # run DIR: the check over DIR/src, its output in $out and exit status in $rc
    rc=0
    out=$(OSKELI_SRC="$1" bash "$check" 2>&1) || rc=$?
}

fail=0
readersIn "$tmp/clean"
put "$tmp/clean/src/fs/a.cpp" '#include "util/json.h"'
put "$tmp/clean/src/fs/a.cpp" 'util::tell(e, util::Notice::NotAnArchive);'
put "$tmp/clean/src/host/b.cpp" 'util::emit(e, util::Signal::ErrorToast, app.startNotice);'
put "$tmp/clean/src/host/b.cpp" '#include "util/json_read.h"'
run "$tmp/clean"
[[ $rc -eq 0 ]] || { echo "clean tree failed:"; echo "$out"; fail=1; }

readersIn "$tmp/wrong"
rm "$tmp/wrong/src/downloads/history.cpp"
put "$tmp/wrong/src/downloads/history.cpp" '#include "util/json.h"'
put "$tmp/wrong/src/fs/paste.cpp" '#include "util/json_read.h"'
put "$tmp/wrong/src/media/c.cpp" 'auto j = util::Json::parse(text);'
put "$tmp/wrong/src/update/d.h" '#include <nlohmann/json.hpp>'
put "$tmp/wrong/src/settings/e.cpp" '    util::emit(e, util::Signal::ErrorToast, "Cannot do it");'
run "$tmp/wrong"
[[ $rc -eq 1 ]] || { echo "wrong tree: exit $rc"; fail=1; }
for p in "reads JSON (the host decodes what the page sends; a file of its own goes in tests/checks/service_boundary.sh): fs/paste.cpp" \
    "service_boundary.sh): media/c.cpp" "service_boundary.sh): update/d.h" \
    "toast text of its own (use util::tell with a Notice): settings/e.cpp:1:" \
    "reads none any more (remove it from tests/checks/service_boundary.sh): downloads/history.cpp"; do
    grep -qF -- "$p" <<<"$out" || { echo "wrong tree: no \"$p\" in:"; echo "$out"; fail=1; }
done
[[ $fail -eq 0 ]] && echo "service boundary check catches every kind"
exit $fail
