#!/usr/bin/env bash
# Installs what is missing, builds, and plays the demonstration show (VUPIXS.SCR and the
# pictures drawn at build time, next to the program) on the virtual PC: in a window, or in
# the terminal when there is no graphical session. Extra arguments go to the program, e.g.
# scripts/run.sh --machine=cga DEMOCGA   (the CGA show; DEMOEGA, DEMOHERC, DEMODUAL too)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The same build tree as scripts/test.sh (running after testing rebuilds nothing), but
# only the three programs (vpslides, vpsetup, lumiscope), the video driver and the
# demonstration pictures and scripts; the tests are built when they are run.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target vpslides vpsetup lumiscope
# The script is looked for in the current directory.
cd build/src/app
exec ./vpslides "$@"
