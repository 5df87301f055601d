#!/usr/bin/env bash
# Compiles the whole tree (program, tools, tests and benchmarks) with clang as
# Debian 12 ships it, so that code only GCC takes is caught before the fuzz
# build or a developer's clang build meets it. Objects only: nothing is linked
# or run. Left out when clang is not installed.
#
# usage: scripts/compile-with-clang.sh [build dir (build-clang)]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-clang}
if ! command -v clang++ >/dev/null; then
  echo "clang++ is not installed: the clang compile check is left out" >&2
  exit 0
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
  -DQV_TESTS=ON -DQV_BENCH=ON >/dev/null
mapfile -t objects < <(ninja -C "$build" -t targets all | sed -n 's/^\([^:]*\.o\): .*/\1/p')
ninja --quiet -C "$build" "${objects[@]}"
