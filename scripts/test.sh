#!/usr/bin/env bash
# Builds everything in ./build and runs every test; then the same suite in ./build-asan under
# AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, with each fuzz target for a
# few seconds (fuzz/README.md; scripts/fuzz.sh runs them longer).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# A compiler cache keeps the second native build and later runs cheap.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
fi
cmake -S . -B build -G Ninja "${launcher[@]}" >/dev/null
cmake --build build
# The browser build (libraries cached outside the clone after the first time) for its test.
bash scripts/web.sh build
(cd build && ctest --output-on-failure -j2)
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja "${launcher[@]}" -DLOOPROOM_SANITIZE=ON -DLOOPROOM_FUZZ=ON >/dev/null
cmake --build build-asan
(cd build-asan && ctest --output-on-failure -j4)
