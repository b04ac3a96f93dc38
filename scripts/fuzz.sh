#!/usr/bin/env bash
# Runs the fuzz targets for longer than the test command does: fuzz.sh [SECONDS [NAME...]].
# Builds the sanitizer build (build-asan) first; targets run one after another.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
bash scripts/setup.sh
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DLOOPROOM_SANITIZE=ON -DLOOPROOM_FUZZ=ON >/dev/null
cmake --build build-asan
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do n=$(basename "$f" .cpp); names+=("${n#fuzz_}"); done
fi
status=0
for n in "${names[@]}"; do
  # As large as the reader accepts (fuzz/CMakeLists.txt sets the same for the test command).
  case "$n" in remote_config) max_len=1048576 ;; video) max_len=2097152 ;; *) max_len=262144 ;; esac
  echo "== fuzz_$n for ${seconds}s"
  mkdir -p "build-asan/fuzz/corpus/$n" "build-asan/fuzz/artifacts/$n"
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "build-asan/fuzz/fuzz_$n" -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=3072 -max_len=$max_len -print_final_stats=1 -artifact_prefix="build-asan/fuzz/artifacts/$n/" \
    "build-asan/fuzz/corpus/$n" "fuzz/corpus/$n" 2>&1 | grep -E "^(stat::|#[0-9]+ *DONE|==[0-9]+==|SUMMARY|artifact_prefix|Test unit written)" || status=1
done
exit $status
