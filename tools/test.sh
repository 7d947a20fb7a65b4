#!/usr/bin/env bash
# Builds Ampora with its tests and runs the whole suite.
#   AMPORA_SANITIZE=1 tools/test.sh   runs it under AddressSanitizer and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test
build_dir=build/test
sanitize=OFF
if [ "${AMPORA_SANITIZE:-0}" = "1" ]; then
  build_dir=build/asan
  sanitize=ON
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DAMPORA_SANITIZE=$sanitize >/dev/null
cmake --build "$build_dir"
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)"
