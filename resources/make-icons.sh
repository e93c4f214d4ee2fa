#!/usr/bin/env bash
# Renders the icon source into the PNG sizes and the multi-size .ico that the build embeds.
set -euo pipefail
cd "$(dirname "$0")"
for s in 16 32 48 256; do
  rsvg-convert -w "$s" -h "$s" oskeli.svg -o "icons/oskeli-$s.png"
done
icotool -c -o oskeli.ico --raw=icons/oskeli-16.png --raw=icons/oskeli-32.png --raw=icons/oskeli-48.png --raw=icons/oskeli-256.png
