#!/usr/bin/env bash
# Installs what is missing, builds everything with sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_TESTS=ON >/dev/null
cmake --build build-test
cd build-test
ctest --output-on-failure -j "$(nproc)" "$@"
