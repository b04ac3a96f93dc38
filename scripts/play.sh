#!/usr/bin/env bash
# Builds Looproom in ./build and starts it; every argument goes to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
targets=(looproom)
# The music and sounds (content) and the baked art (baked_art) are made at build time, when the tree has them.
if ninja -C build -t targets all | grep -q '^content:'; then targets+=(content); fi
if ninja -C build -t targets all | grep -q "^baked_art:"; then targets+=(baked_art); fi
cmake --build build --target "${targets[@]}"
exec ./build/looproom "$@"
