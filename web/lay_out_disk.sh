#!/usr/bin/env bash
# Lays out what the web page's virtual disk holds (the build packs it with the module):
# the demonstration show in demo/, the video driver in lumiscope/ (the page copies it
# into the program directory), and the console fonts of heights 8, 14 and 16 in fonts/,
# decompressed.
# Usage: lay_out_disk.sh NATIVE_BUILD FONT_DIR STAGE
set -euo pipefail
native=$1 fonts=$2 stage=$3
rm -rf "$stage"
mkdir -p "$stage/demo" "$stage/fonts" "$stage/lumiscope"
for f in VUPIXS.SCR DEMOCGA.SCR DEMOEGA.SCR DEMOHERC.SCR DEMODUAL.SCR \
         PLASMA.GIF SHAPES.GIF SKYLINE.GIF MAP.GIF SPHERE.GIF TILES.GIF PLANET.RLE MOON.MAC; do
  cp "$native/src/app/$f" "$stage/demo/"
done
cp "$native/src/app/VIDEO.DRV" "$stage/lumiscope/"
for f in "$fonts"/*VGA8.psf.gz "$fonts"/*VGA14.psf.gz "$fonts"/*VGA16.psf.gz; do
  gzip -dc "$f" > "$stage/fonts/$(basename "$f" .gz)"
done
touch "$stage/stamp"
