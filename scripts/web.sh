#!/usr/bin/env bash
# The web page: the programs and the virtual PC built with emscripten into a static site.
#   scripts/web.sh build   installs what is missing, builds build-web/site/
#   scripts/web.sh serve   serves the site on 127.0.0.1 (PORT, 8000 by default)
#   scripts/web.sh test    builds, then checks the page in headless chromium
#                          against the programs built for Linux
#   scripts/web.sh bench   builds, then times the show's display paths in headless
#                          chromium against the same harness built for Linux
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
site=build-web/site
# Debian's emscripten finds its JavaScript modules there when the Node.js is not Debian's.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

install_packages() {
  local packages=(emscripten nodejs npm chromium) missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # A Node.js from elsewhere (it brings its own npm) stands in for Debian's.
  if command -v node >/dev/null && command -v npm >/dev/null; then
    missing=("${missing[@]/nodejs}")
    missing=("${missing[@]/npm}")
  fi
  read -r -a missing <<<"${missing[*]}"
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

build() {
  scripts/deps.sh
  install_packages
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
  # The generators run natively: the dither table, the demonstration show, the driver file.
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j"$(nproc)" --target lumi_dither_table vpslides_files
  emcmake cmake -S web -B build-web/cmake -DCMAKE_BUILD_TYPE=Release -DLUMI_NATIVE_BUILD="$root/build" >/dev/null
  cmake --build build-web/cmake -j"$(nproc)"
  rm -rf "$site"
  mkdir -p "$site/vendor"
  cp web/index.html web/style.css web/lumiscope.js web/convert.js "$site/"
  cp build-web/cmake/lumiscope-pc.js build-web/cmake/lumiscope-pc.wasm build-web/cmake/lumiscope-pc.data "$site/"
  cp web/node_modules/image-q/dist/esm/image-q.mjs web/node_modules/gifenc/dist/gifenc.esm.js "$site/vendor/"
  echo "The page is in $site (scripts/web.sh serve)"
}

serve() {
  local port=${PORT:-8000}
  [ -f "$site/index.html" ] || { echo "no site yet: scripts/web.sh build" >&2; exit 1; }
  echo "Serving http://127.0.0.1:$port/ (Ctrl-C ends)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
}

case "${1:-}" in
  build) build ;;
  serve) serve ;;
  test)
    build
    cmake --build build -j"$(nproc)" --target vpslides vpsetup lumiscope
    node tests/web/page_test.mjs
    ;;
  bench)
    build
    cmake --build build-web/cmake -j"$(nproc)" --target lumiscope_bench
    cp web/bench.html build-web/cmake/lumiscope-bench.js build-web/cmake/lumiscope-bench.wasm \
       build-web/cmake/lumiscope-bench.data "$site/"
    cmake --build build -j"$(nproc)" --target lumi_show_paths
    node bench/web_bench.mjs
    ;;
  *) echo "usage: scripts/web.sh build|serve|test|bench" >&2; exit 2 ;;
esac
