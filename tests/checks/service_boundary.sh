#!/usr/bin/env bash
# The services (settings/, fs/, downloads/, media/, update/) take typed values and name the notes
# they show: the host decodes what the page sends (host/bind.h, host/wire_values.h) and
# util/notice_texts.cpp words every note. This fails on a service file that
#  - reads JSON (includes util/json_read.h or nlohmann's header, or calls a parse),
#    unless it is listed below as reading a file of its own or a server's answer;
#  - sends an "error_toast" itself (Signal::ErrorToast) instead of util::tell with a Notice.
# A listed file that reads no JSON any more fails too, so the list stays true.
set -euo pipefail
root="${OSKELI_SRC:-$(cd "$(dirname "$0")/../.." && pwd)}"
src="$root/src"

# file (below src/)               what it reads
readers=(
    "settings/config.cpp"         # the settings file
    "settings/quick_access.cpp"   # the pinned folders file
    "downloads/history.cpp"       # the download history file
    "downloads/part_file.cpp"     # a download's resume file
    "downloads/saved_jobs.cpp"    # the unfinished downloads file
    "update/release_info.cpp"     # the release server's answer
    "fs/paste_staging.cpp"        # the record of pastes in progress
    "downloads/browser_offer.cpp" # a browser's message, relayed by the native messaging host
    "downloads/logins.cpp"        # a login kept in the system's secret store
)

status=0
services=()
for dir in settings fs downloads media update; do
    [[ -d "$src/$dir" ]] && services+=("$src/$dir")
done
[[ ${#services[@]} -gt 0 ]] || { echo "No service folders below $src"; exit 1; }

pattern='#[[:space:]]*include[[:space:]]*[<"](util/json_read\.h|nlohmann/)|(::|\.)parse\(|\b(parseJson|textMember|intMember|trueMember)\('
reading=$(grep -rlE "$pattern" \
    "${services[@]}" --include='*.h' --include='*.cpp' || true)
for file in $reading; do
    rel=${file#"$src/"}
    listed=0
    for r in "${readers[@]}"; do [[ "$rel" == "$r" ]] && listed=1; done
    if [[ $listed -eq 0 ]]; then
        echo "A service reads JSON (the host decodes what the page sends; a file of its own goes in tests/checks/service_boundary.sh): $rel"
        grep -nE "$pattern" "$file" | sed 's/^/    /'
        status=1
    fi
done
for r in "${readers[@]}"; do
    if [[ -f "$src/$r" ]] && ! grep -qxF "$src/$r" <<<"$reading"; then
        echo "Listed as reading JSON but reads none any more (remove it from tests/checks/service_boundary.sh): $r"
        status=1
    fi
done

while IFS=: read -r file line text; do
    echo "A service sends a toast text of its own (use util::tell with a Notice): ${file#"$src/"}:$line: ${text#"${text%%[![:space:]]*}"}"
    status=1
done < <(grep -rn 'Signal::ErrorToast' "${services[@]}" --include='*.h' --include='*.cpp' || true)

[[ $status -eq 0 ]] && echo "service boundary kept"
exit $status
