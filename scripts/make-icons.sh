#!/usr/bin/env bash
# Re-makes the icon theme's PNG pictures from res/icons/trawlix.svg (needs rsvg-convert, from
# Debian's librsvg2-bin). The PNGs are kept in the repository so that a build needs no renderer.
set -euo pipefail
cd "$(dirname "$0")/../res/icons"
for size in 16 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" trawlix.svg -o "trawlix-$size.png"
done
