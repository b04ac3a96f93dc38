#!/usr/bin/env bash
# Tap-to-heard latency of the game in a window through a real sound server (see audio_latency.py):
# installs what the measurement needs, builds the game and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
PKGS=(pulseaudio pulseaudio-utils xvfb xdotool)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}" || {
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
  }
fi
cmake -S . -B build -G Ninja >/dev/null
targets=(looproom)
if ninja -C build -t targets all | grep -q '^content:'; then targets+=(content); fi
cmake --build build --target "${targets[@]}"
exec python3 bench/audio_latency.py --build build "$@"
