#!/usr/bin/env bash
# Builds everything in ./build and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
# The browser build (libraries cached outside the clone after the first time) for its test.
bash scripts/web.sh build
cd build
ctest --output-on-failure -j2
