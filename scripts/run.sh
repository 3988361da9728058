#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demonstration show (VUPIXS.SCR and the
# pictures drawn at build time, next to the program) on the virtual PC: in a window, or in
# the terminal when there is no graphical session. Extra arguments go to the program, e.g.
# scripts/run.sh --machine=cga DEMOCGA   (the CGA show; DEMOEGA, DEMOHERC, DEMODUAL too)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The same build as scripts/test.sh, so running after testing rebuilds nothing.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)"
# The script is looked for in the current directory.
cd build/src/app
exec ./vpslides "$@"
