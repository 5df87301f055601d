#!/usr/bin/env bash
# Installs what is missing, builds with sanitizers and runs every test; then, when
# clang's libFuzzer is installed, gives every fuzz target a short run
# (QV_FUZZ_SECONDS each, default 10; 0 leaves it out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_TESTS=ON >/dev/null
cmake --build build-test
# The suite gets a temporary folder of its own: whatever a test leaves in it
# is a fault, because the tests must clean up after themselves.
suite_tmp=$(mktemp -d "${TMPDIR:-/tmp}/qv-suite-XXXXXX")
trap 'rm -rf "$suite_tmp"' EXIT
(cd build-test && TMPDIR="$suite_tmp" ctest --output-on-failure -j "$(nproc)" "$@")
if [ -n "$(ls -A "$suite_tmp")" ]; then
  echo "The tests left these in the temporary folder:" >&2
  ls -A "$suite_tmp" >&2
  exit 1
fi

fuzz_seconds=${QV_FUZZ_SECONDS:-10}
if [ "$fuzz_seconds" != 0 ] && bash fuzz/run.sh --available; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_COMPILER=clang -DQV_FUZZ=ON -DQV_TESTS=OFF >/dev/null
  # Only the fuzz programs and what they link, not the whole program a second time.
  mapfile -t fuzz_targets < <(ninja -C build-fuzz -t targets all | sed -n 's/^\(fuzz_[a-z_]*\): .*/\1/p' | grep -v _autogen)
  cmake --build build-fuzz --target "${fuzz_targets[@]}"
  SECONDS_EACH=$fuzz_seconds JOBS=$(nproc) bash fuzz/run.sh build-fuzz
fi
