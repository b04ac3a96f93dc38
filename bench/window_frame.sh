#!/usr/bin/env bash
# CPU time a frame of a full stage with the accelerated renderer in a window (bench_window_frame):
# installs what it needs, builds, and runs the benchmark on its own Xvfb display with Mesa's OpenGL
# on llvmpipe. Arguments go to the benchmark (--benchmark_repetitions=3, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh xvfb libgl1-mesa-dri mesa-utils
cmake -S . -B build -G Ninja >/dev/null
targets=(bench_window_frame)
if ninja -C build -t targets all | grep -q '^content:'; then targets+=(content); fi
cmake --build build --target "${targets[@]}"

# A display of our own: the first free number from 90.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1200x2000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
glxinfo -B 2>/dev/null | grep -E "OpenGL renderer|OpenGL version" || echo "glxinfo: no GLX on :$display"
build/bench/bench_window_frame "$@"
