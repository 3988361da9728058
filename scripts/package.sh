#!/usr/bin/env bash
# Builds the Debian package lumiscope_<version>_<arch>.deb into build/: the programs, the
# video driver, the demonstration show, the manual pages, the desktop entry with its icon
# and the shell completions, installed under /usr. It builds in the tree scripts/test.sh
# and scripts/run.sh use, only what the package holds, and packs what is built there.
#   sudo apt install ./build/lumiscope_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target vpslides vpsetup lumiscope \
  lumi_man_pages lumi_desktop_files
cd build
cpack -G DEB >/dev/null
deb=$(ls -t lumiscope_*.deb | head -n 1)
echo "build/$deb"
