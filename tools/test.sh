#!/usr/bin/env bash
# Builds Ampora with its tests, warnings as errors, and runs the whole suite.
#   AMPORA_SANITIZE=1 tools/test.sh   runs it under AddressSanitizer (with
#                                     leak detection) and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh test
build_dir=build/test
sanitize=OFF
if [ "${AMPORA_SANITIZE:-0}" = "1" ]; then
  build_dir=build/asan
  sanitize=ON
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
  # The suppressions file lists leaks that are not ours (none so far).
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp:print_suppressions=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DAMPORA_SANITIZE=$sanitize -DAMPORA_WERROR=ON >/dev/null
cmake --build "$build_dir"
cd "$build_dir"
ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}"
