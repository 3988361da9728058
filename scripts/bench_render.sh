#!/usr/bin/env bash
# lumiscope render against ImageMagick, in one run: 100 photo-like JPEGs (640x480, drawn
# by ImageMagick once and kept in build/bench-render/photos) rendered as a CGA shows them
# (mode 1, 320x200 in four colours, native size) by `lumiscope render` on every core,
# and reduced by `convert` to the CGA palette (resize to 320x200, remap with dithering),
# one at a time and on every core through xargs -P. Prints pictures a second, how much of
# the cores each kept busy, and pictures per second of CPU time, which holds still when
# other work shares the machine. Run through scripts/bench.sh render.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cores=$(nproc 2>/dev/null || echo 2)
cmake --build build -j"$cores" --target lumiscope vpslides_files >/dev/null
count=100
work=build/bench-render
photos=$work/photos
mkdir -p "$photos"
for ((i = 1; i <= count; i++)); do
  f=$(printf '%s/photo%03d.jpg' "$photos" "$i")
  [ -s "$f" ] || convert -size 640x480 -seed "$i" plasma:'#ff9a3c'-'#1b2a6b' -blur 0x3 -quality 90 "$f"
done
# The CGA's palette 1 with its black background: what the peer maps onto.
convert xc:black xc:'#55ffff' xc:'#ff55ff' xc:white +append "$work/cga.png"
rm -rf "$work/lumiscope" "$work/convert" "$work/convert-parallel"
mkdir -p "$work/convert" "$work/convert-parallel"

# Wall, user and system seconds of a command.
timed() {
  local TIMEFORMAT='%R %U %S'
  { time "$@" >/dev/null 2>&1; } 2>&1
}
report() {  # name, "wall user sys"
  awk -v name="$1" -v n="$count" -v cores="$cores" '{
    printf "%-38s %6.1f pictures/s  %7.2f s  cores busy %3.0f%%  %5.1f pictures per CPU second\n",
           name, n / $1, $1, 100 * ($2 + $3) / $1 / cores, n / ($2 + $3) }' <<<"$2"
}
peer() {  # one photo to the CGA palette
  convert "$1" -resize '320x200!' -dither FloydSteinberg -remap "$3" "$2/$(basename "${1%.jpg}").png"
}
export -f peer

echo "$count photos 640x480 on $cores cores"
report "lumiscope render --machine=cga -j$cores" \
  "$(timed build/src/app/lumiscope render --machine=cga --size=native -j "$cores" --out-dir="$work/lumiscope" "$photos")"
report "convert -remap, one at a time" \
  "$(timed bash -c 'for f in "$1"/*.jpg; do peer "$f" "$2" "$3"; done' _ "$photos" "$work/convert" "$work/cga.png")"
report "convert -remap, xargs -P$cores" \
  "$(timed bash -c 'printf "%s\0" "$1"/*.jpg | xargs -0 -P "$4" -I{} bash -c "peer \"\$1\" \"\$2\" \"\$3\"" _ {} "$2" "$3"' \
     _ "$photos" "$work/convert-parallel" "$work/cga.png" "$cores")"
written=$(find "$work/lumiscope" -name '*.png' | wc -l)
[ "$written" -eq "$count" ] || { echo "lumiscope render wrote $written of $count pictures"; exit 1; }
