#!/usr/bin/env bash
# Optimised build of the programs and benchmarks into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMVEK_BENCH=ON
cmake --build build -j "$(nproc)"
