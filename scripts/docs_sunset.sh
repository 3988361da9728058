#!/usr/bin/env bash
# Makes the README's compare sheet, docs/compare-sunset.png, again: the sunset drawn by
# ImageMagick (the recipe the README quotes), then `lumiscope compare --height=240` of it.
# Needs build/ built (scripts/test.sh or cmake --build build).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 640x480 -seed 11 plasma:'#ff9a3c'-'#1b2a6b' -blur 0x6 \( -size 640x480 \
  gradient:'#1b2a6b'-'#ffb347' \) -compose blend -define compose:args=55 -composite -fill \
  '#fff2b0' -draw 'circle 470,150 470,95' -fill '#1a1a24' -draw 'polygon 0,480 0,330
120,250 230,320 340,220 470,330 560,280 640,340 640,480' -fill '#2e5a2e' -draw 'polygon
0,480 0,420 200,380 400,430 640,400 640,480' "$work/sunset.jpg"
build/src/app/lumiscope compare "$work/sunset.jpg" --height=240 -o "$work/sheet.png"
# Stored small: the sheet's colours are few.
convert "$work/sheet.png" -strip -define png:compression-level=9 docs/compare-sunset.png
echo "docs/compare-sunset.png written"
