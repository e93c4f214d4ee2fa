#!/usr/bin/env bash
# Includes go down the layers only: host/ -> services -> platform/ -> util/. A service (settings/,
# fs/, downloads/, media/, update/) includes another only along an edge listed in the fenced
# block after "The services include each other only along these edges" in docs/architecture.md;
# an edge listed there that no include uses any more fails too, so the list stays true.
set -euo pipefail
root="${OSKELI_SRC:-$(cd "$(dirname "$0")/../.." && pwd)}"
src="$root/src"
doc="${OSKELI_ARCHITECTURE:-$root/docs/architecture.md}"

rank() {
    case $1 in
        host | browser_host) echo 4 ;;
        settings | fs | downloads | media | update) echo 3 ;;
        platform) echo 2 ;;
        util) echo 1 ;;
        *) echo 0 ;;
    esac
}

allowed=$(awk '/The services include each other only along these edges/ { found = 1 }
    found && /^```/ { if (inside) exit; inside = 1; next }
    inside && NF >= 3 && $2 == "->" { print $1 " -> " $3 }' "$doc")
if [[ -z "$allowed" ]]; then
    echo "No list of the services' allowed includes found in $doc"
    exit 1
fi

status=0
used=""
while IFS=: read -r file line text; do
    from=${file#"$src/"}
    from=${from%%/*}
    to=${text#*\"}
    to=${to%%/*}
    [[ "$from" == "$to" ]] && continue
    from_rank=$(rank "$from") to_rank=$(rank "$to")
    if [[ $from_rank -eq 0 || $to_rank -eq 0 ]]; then
        echo "Include from or into a folder of no layer (add it to tests/checks/layers.sh): $file:$line: $text"
        status=1
    elif [[ $to_rank -gt $from_rank ]]; then
        echo "Include up the layers ($from -> $to): $file:$line: $text"
        status=1
    elif [[ $to_rank -eq $from_rank ]]; then
        if [[ $'\n'$allowed$'\n' == *$'\n'"$from -> $to"$'\n'* ]]; then
            used+="$from -> $to"$'\n'
        else
            echo "Include between services not listed in docs/architecture.md ($from -> $to): $file:$line: $text"
            status=1
        fi
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$src" --include='*.h' --include='*.cpp' || true)

while read -r edge; do
    [[ -z "$edge" ]] && continue
    if ! grep -qxF "$edge" <<<"$used"; then
        echo "Listed in docs/architecture.md but no include uses it any more (remove it there): $edge"
        status=1
    fi
done <<<"$allowed"

[[ $status -eq 0 ]] && echo "layers kept"
exit $status
