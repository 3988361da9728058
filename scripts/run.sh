#!/usr/bin/env bash
# Installs what is missing, builds, and runs the slide show on its demonstration script
# (VUPIXS.SCR next to the program) on the virtual PC.
# Extra arguments go to the program, e.g. scripts/run.sh --machine=cga --display=png:shots
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)"
# The script is looked for in the current directory.
cd build/src/app
exec ./vpslides "$@"
