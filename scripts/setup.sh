#!/usr/bin/env bash
# Installs every Debian package Looproom needs to build, test and play, and any more named as
# arguments (the benchmarks' own tools). Idempotent.
set -euo pipefail
PKGS=(cmake ninja-build g++ pkg-config ccache clang libclang-rt-14-dev
  libsdl2-dev libsdl2-image-dev libpng-dev libsdl2-ttf-dev libstb-dev librsvg2-dev libcairo2-dev
  fonts-quicksand fonts-dejavu-core libbox2d-dev libsqlite3-dev nlohmann-json3-dev libcurl4-openssl-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg libfluidsynth-dev fluidsynth
  fluid-soundfont-gm libsndfile1-dev libmp3lame-dev libebur128-dev libvorbis-dev libgtest-dev libgmock-dev libbenchmark-dev libspdlog-dev
  python3 gettext fonts-noto-cjk python3-fonttools  # catalogues and the fonts of every shipped script
  emscripten chromium  # the browser build (scripts/web.sh) and its test
  "$@")
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The browser test runs on node with npm; a node from elsewhere (nodesource) brings its own npm.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; then
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
