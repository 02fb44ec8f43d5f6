#!/usr/bin/env bash
# Installs what is needed, builds with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${BUILD_DIR:-build-asan}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMVEK_SANITIZE=ON -DMVEK_BENCH=OFF -DMVEK_WERROR=ON
cmake --build "$BUILD" -j "$(nproc)"
# The optimiser sees other things: the release tree with the benchmarks
# builds without a warning too.
RELEASE=${RELEASE_DIR:-build-release}
cmake -S . -B "$RELEASE" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMVEK_BENCH=ON -DMVEK_WERROR=ON
cmake --build "$RELEASE" -j "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
ROOT=$(pwd)
cd "$BUILD"
# The server driver's tests get a throwaway database server of their own.
bash "$ROOT/scripts/test-server.sh" ctest --output-on-failure -j "$(nproc)"
