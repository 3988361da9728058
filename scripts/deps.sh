#!/usr/bin/env bash
# Installs the Debian packages Lumiscope builds, runs and tests with, when missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev
  console-setup-linux
  giflib-tools libgif-dev netpbm libstb-dev libvips-dev
  libsdl2-dev libncurses-dev libchafa-dev xvfb xdotool x11-apps imagemagick tmux
  clang libclang-rt-14-dev valgrind
  file lintian desktop-file-utils bash-completion libglib2.0-bin
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
