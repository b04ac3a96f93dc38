#!/usr/bin/env bash
# Tap-to-heard latency of the game in a window through a real sound server (see audio_latency.py):
# installs what the measurement needs, builds the game and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh pulseaudio pulseaudio-utils xvfb xdotool
cmake -S . -B build -G Ninja >/dev/null
targets=(looproom)
if ninja -C build -t targets all | grep -q '^content:'; then targets+=(content); fi
cmake --build build --target "${targets[@]}"
exec python3 bench/audio_latency.py --build build "$@"
