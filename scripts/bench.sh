#!/usr/bin/env bash
# Builds the decoder benchmark in Release (with Wuffs when ../shared/anchors holds it) and
# runs it; extra arguments go to the benchmark (e.g. --benchmark_filter=1024, or
# --benchmark_repetitions=3 for a closing table of means).
#   scripts/bench.sh render   lumiscope render against ImageMagick (scripts/bench_render.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "render" ]; then
  exec scripts/bench_render.sh
fi
scripts/deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DLUMI_TESTS=OFF -DLUMI_BENCH=ON >/dev/null
cmake --build build-bench --target lumi_decode_bench -j"$(nproc 2>/dev/null || echo 2)"
build-bench/bench/lumi_decode_bench "$@"
