#!/usr/bin/env bash
# Builds the decoder benchmark in Release (with Wuffs when ../shared/anchors holds it) and
# runs it; extra arguments go to the benchmark (e.g. --benchmark_filter=1024, or
# --benchmark_repetitions=3 for a closing table of means).
#   scripts/bench.sh render   lumiscope render against ImageMagick (scripts/bench_render.sh)
#   scripts/bench.sh first-picture
#                             time to the first picture in a sixel terminal: lumiscope
#                             view against chafa (installs chafa when it is missing)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "render" ]; then
  exec scripts/bench_render.sh
fi
scripts/deps.sh
if [ "${1:-}" = "first-picture" ]; then
  shift
  if ! command -v chafa >/dev/null; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends chafa
  fi
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLUMI_TESTS=OFF -DLUMI_BENCH=ON >/dev/null
  cmake --build build-bench --target lumi_first_picture_bench lumiscope -j"$(nproc 2>/dev/null || echo 2)"
  exec build-bench/bench/lumi_first_picture_bench build-bench/src/app/lumiscope "$@"
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLUMI_TESTS=OFF -DLUMI_BENCH=ON >/dev/null
cmake --build build-bench --target lumi_decode_bench -j"$(nproc 2>/dev/null || echo 2)"
build-bench/bench/lumi_decode_bench "$@"
