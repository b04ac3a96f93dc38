#!/usr/bin/env bash
# Builds Looproom in ./build and starts it; every argument goes to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
targets=(looproom)
# The music and sounds are rendered at build time by the content target, when the tree has it.
if ninja -C build -t targets all | grep -q '^content:'; then targets+=(content); fi
cmake --build build --target "${targets[@]}"
exec ./build/looproom "$@"
