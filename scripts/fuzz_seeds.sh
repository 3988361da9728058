#!/usr/bin/env bash
# Writes the fuzz targets' seed corpora: small pictures made by netpbm's encoders and by
# the demonstration generator, the conformance suite's GIFs, the demonstration scripts,
# settings files and command lines, and the video driver.
#   scripts/fuzz_seeds.sh BUILD_DIR OUT_DIR     (OUT_DIR/<target>/ per target)
set -euo pipefail
build=$(cd "$1" && pwd)
out=$2
here=$(cd "$(dirname "$0")/.." && pwd)
suite="$here/../shared/testdata/gif-suite"
app="$build/src/app"
rm -rf "$out"
mkdir -p "$out"/{gif,gif_decode,rle,rle_decode,paint,paint_decode,detect,script,options,driver,setup_load}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A seed with its first byte (the target's set-up choice) in front.
seed() {  # target name setup file
  { printf "\\x$(printf %02x "$3")"; cat "$4"; } > "$out/$1/$2"
}

# GIF: netpbm pictures in 2, 16 and 256 colours, plain and interlaced, on every set-up.
ppmpat -g2 24 16 2>/dev/null | pamtogif > "$tmp/two.gif" 2>/dev/null
ppmpat -madras 40 30 2>/dev/null | pnmquant 16 2>/dev/null | pamtogif > "$tmp/sixteen.gif" 2>/dev/null
ppmpat -camo 48 40 2>/dev/null | pnmquant 256 2>/dev/null | pamtogif -interlace > "$tmp/many.gif" 2>/dev/null
pgmramp -lr 700 3 2>/dev/null | pamtogif > "$tmp/wide.gif" 2>/dev/null
i=0
for g in "$tmp"/two.gif "$tmp"/sixteen.gif "$tmp"/many.gif "$tmp"/wide.gif "$app"/TILES.GIF "$app"/SKYLINE.GIF; do
  for s in $(seq $((i % 4)) 4 15); do seed gif "$(basename "$g" .gif)-$s" "$s" "$g"; done
  i=$((i + 1))
done
# The conformance suite's small files, shown on the VGA and decoded alone.
if [ -d "$suite" ]; then
  for g in "$suite"/*.gif; do
    if [ "$(stat -c %s "$g")" -le 8192 ]; then
      seed gif "suite-$(basename "$g" .gif)" 0 "$g"
      cp "$g" "$out/gif_decode/suite-$(basename "$g")"
    fi
  done
fi

# RLE: netpbm's encoder and the demonstration picture, shown plain and inverted.
pbmmake -g 64 40 2>/dev/null | pbmtocis > "$tmp/grey.rle" 2>/dev/null
pgmramp -lr 100 60 2>/dev/null | pamditherbw 2>/dev/null | pamtopnm | pbmtocis > "$tmp/ramp.rle" 2>/dev/null
for r in "$tmp"/grey.rle "$tmp"/ramp.rle "$app"/PLANET.RLE; do
  for s in 0 1 2 3 4 5; do seed rle "$(basename "$r" .rle)-$s" "$s" "$r"; done
done

# MacPaint: netpbm's encoder (with and without the 128-byte header) and the demo.
pbmmake -g 576 720 2>/dev/null | pbmtomacp > "$tmp/grey.mac" 2>/dev/null
pgmramp -tb 576 720 2>/dev/null | pamditherbw 2>/dev/null | pamtopnm | pbmtomacp > "$tmp/ramp.mac" 2>/dev/null
{ head -c 128 /dev/zero; cat "$tmp/grey.mac"; } > "$tmp/header.mac"
for m in "$tmp"/grey.mac "$tmp"/ramp.mac "$tmp"/header.mac "$app"/MOON.MAC; do
  for s in 0 1 2 3 4 5 6 7; do seed paint "$(basename "$m" .mac)-$s" "$s" "$m"; done
done

# Detection and the decoders alone: the pictures as they are.
cp "$tmp"/*.gif "$tmp"/*.rle "$tmp"/*.mac "$out/detect/"
cp "$tmp"/*.gif "$app"/TILES.GIF "$app"/SKYLINE.GIF "$out/gif_decode/"
cp "$tmp"/*.rle "$app"/PLANET.RLE "$out/rle_decode/"
cp "$tmp"/*.mac "$app"/MOON.MAC "$out/paint_decode/"

# Scripts: the demonstration scripts and the commands one by one.
cp "$app"/*.SCR "$out/script/"
printf 'FPIC.GIF\r\nM8\r\nPD\r\nPR\r\nD1\r\nW\r\nQ\r\n' > "$out/script/commands"
printf 'FPIC.GIF\nM1\nFNOSUCH.GIF\nM8\n' > "$out/script/missing"

# Settings and command lines: the files vpsetup writes (new, and after a full edit) and
# each option word.
mkdir -p "$tmp/new" "$tmp/edit"
"$app"/vpsetup --display=none --time=2026-03-04T13:30:00 --program-path="$tmp/new/vpsetup" \
  --keys='wait:100 Enter Enter Enter Enter Enter Enter Enter Enter Enter wait:100 "c" Enter Enter Enter Enter "m" Enter Enter Enter Enter Enter Enter Enter wait:100' >/dev/null 2>&1 || true
"$app"/vpsetup --display=none --time=2026-03-04T13:30:00 --program-path="$tmp/edit/vpsetup" \
  --keys='wait:300 "1" Enter Enter Enter "0" Enter Enter Enter Enter Enter Enter wait:300 "c" Enter "2" Enter Enter "j" Enter "s" Enter Ctrl-Y "64" Enter "*.RLE" Enter Enter Backspace "y" Enter "C:\\TEMP" Enter Enter wait:300' >/dev/null 2>&1 || true
n=0
for cfg in "$tmp"/new/VUPIX.CFG "$tmp"/edit/VUPIX.CFG; do
  if [ ! -f "$cfg" ]; then continue; fi
  cp "$cfg" "$out/setup_load/cfg-$n"
  for words in "" "VUPIXS" "+H /V #J" "+C -2 #MS" "+E /G #E" "+V /123 +SXY" "+M -3 #ML NAME.SCR"; do
    { cat "$cfg"; printf '\0%s' "$words"; } > "$out/options/cfg-$n-$(echo "$words" | tr -c 'A-Za-z0-9' _)"
  done
  n=$((n + 1))
done

# The video driver.
cp "$app/VIDEO.DRV" "$out/driver/"
