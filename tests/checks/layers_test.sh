#!/usr/bin/env bash
# tests/checks/layers.sh against small trees: a clean one passes, and each kind of wrong include
# (service to host, platform to service, util to platform, an unlisted sibling, a listed edge no
# include uses) is named in the failure.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/layers.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

tree() {  # tree DIR FILE:INCLUDE...
    local dir=$1
    shift
    mkdir -p "$dir/docs"
    printf '%s\n' 'The services include each other only along these edges (the check reads this block):' \
        '' '```' 'fs -> settings          why' 'downloads -> fs         why' '```' >"$dir/docs/architecture.md"
    local entry
    for entry in "$@"; do
        mkdir -p "$dir/src/$(dirname "${entry%%:*}")"
        printf '#include "%s"\n' "${entry#*:}" >>"$dir/src/${entry%%:*}"
    done
}

fail=0
tree "$tmp/clean" host/a.cpp:fs/b.h fs/b.h:settings/c.h fs/b.h:util/d.h downloads/e.cpp:fs/b.h \
    downloads/e.cpp:platform/f.h platform/linux/f.cpp:platform/f.h platform/f.cpp:util/d.h
rc=0
out=$(OSKELI_SRC="$tmp/clean" bash "$check" 2>&1) || rc=$?
[[ $rc -eq 0 ]] || { echo "clean tree failed:"; echo "$out"; fail=1; }

tree "$tmp/wrong" fs/a.cpp:host/app.h platform/linux/b.cpp:fs/a.h util/c.h:platform/d.h \
    fs/e.cpp:downloads/f.h fs/e.cpp:settings/g.h
rc=0
out=$(OSKELI_SRC="$tmp/wrong" bash "$check" 2>&1) || rc=$?
[[ $rc -eq 1 ]] || { echo "wrong tree: exit $rc"; fail=1; }
for p in "(fs -> host)" "(platform -> fs)" "(util -> platform)" "not listed in docs/architecture.md (fs -> downloads)" \
    "no include uses it any more (remove it there): downloads -> fs"; do
    grep -qF -- "$p" <<<"$out" || { echo "wrong tree: no \"$p\" in:"; echo "$out"; fail=1; }
done
[[ $fail -eq 0 ]] && echo "layers check catches every kind"
exit $fail
