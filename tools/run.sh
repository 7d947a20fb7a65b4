#!/usr/bin/env bash
# Builds Ampora and starts it. Extra arguments go to Ampora (--status, …).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DAMPORA_BUILD_TESTS=OFF -DAMPORA_BUILD_BENCH=OFF >/dev/null
cmake --build build/release
exec build/release/bin/ampora "$@"
