#!/usr/bin/env bash
# The programs end to end under valgrind's memcheck: the demonstration show on a VGA
# and on a CGA (every picture kind, panning, the driver), the settings editor through a
# full edit and save, and pcdemo. Any memcheck error or definite leak fails the run.
#   scripts/valgrind_e2e.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
app="$build/src/app"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$app"/*.GIF "$app"/*.RLE "$app"/*.MAC "$app"/*.SCR "$app"/VIDEO.DRV "$work/"
cd "$work"
memcheck=(valgrind --tool=memcheck --error-exitcode=99 --leak-check=full
          --errors-for-leak-kinds=definite --show-leak-kinds=definite --quiet)
common=(--display=png:"$work/shots" --time=2026-03-04T13:30:00 --program-path="$work/vpslides")

run() {  # name, command...
  local name=$1
  shift
  local status=0
  "$@" > "$work/$name.out" 2>&1 || status=$?
  # The programs' own exit codes (0, or 3 when the key script ran out) are not errors here.
  if [ "$status" -eq 99 ] || grep -q "^==[0-9]*== .*\(Invalid\|uninitialised\|definitely lost\)" "$work/$name.out"; then
    echo "$name: memcheck reported errors"
    cat "$work/$name.out"
    return 1
  fi
  echo "$name: no memcheck error (exit $status)"
}

run vpslides-vga "${memcheck[@]}" "$app/vpslides" "${common[@]}" --keys='wait:40000 Esc'
run vpslides-cga "${memcheck[@]}" "$app/vpslides" "${common[@]}" --machine=cga \
  --keys='wait:30000 Esc' DEMOCGA.SCR
run vpsetup "${memcheck[@]}" "$app/vpsetup" --display=none --time=2026-03-04T13:30:00 \
  --program-path="$work/vpsetup" \
  --keys='wait:300 "1" Enter Enter Enter "0" Enter Enter Enter Enter Enter Enter wait:300 "c" Enter "2" Enter Enter "j" Enter "s" Enter Ctrl-Y "64" Enter "*.RLE" Enter Enter Backspace "y" Enter "C:\\TEMP" Enter Enter wait:300'
test -s "$work/VUPIX.CFG"
run pcdemo "${memcheck[@]}" "$app/pcdemo" --display=png:"$work/shots-pcdemo" --time=2026-03-04T13:30:00
