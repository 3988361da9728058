#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh             normal build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/,
#                               built with clang together with the fuzz targets
#                               (scripts/fuzz --build build-asan then fuzzes them)
#   --build-dir=DIR             build and test in DIR instead (any path, spaces and all)
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=
dir=
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=1 ;;
    --build-dir=?*) dir=${arg#--build-dir=} ;;
    *) echo "usage: scripts/test.sh [--sanitize] [--build-dir=DIR]" >&2; exit 2 ;;
  esac
done
scripts/deps.sh
flags=(-DCMAKE_BUILD_TYPE=Release)
if [ -z "$sanitize" ]; then
  dir=${dir:-build}
else
  dir=${dir:-build-asan}
  flags=(-DCMAKE_BUILD_TYPE=Release -DLUMI_SANITIZE=ON -DLUMI_FUZZ=ON -DLUMI_BENCH=OFF)
  export CC=clang CXX=clang++
  # A tree configured with another compiler cannot switch: start it again.
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -q "CMAKE_CXX_COMPILER:.*clang++" "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
# CI sets LUMI_WERROR=ON: warnings then fail the build.
flags+=(-DLUMI_WERROR="${LUMI_WERROR:-OFF}")
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$jobs"
ctest --test-dir "$dir" --output-on-failure -j"$jobs"
