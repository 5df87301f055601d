#!/usr/bin/env bash
# Installs what is missing, builds with sanitizers and runs every test; then, when
# clang's libFuzzer is installed, gives every fuzz target a short run
# (QV_FUZZ_SECONDS each, default 10; 0 leaves it out).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# House style: the folders listed in scripts/formatted-folders.txt must be as
# clang-format lays them out (scripts/check-format.sh --fix formats them).
bash scripts/check-format.sh || { echo "Not formatted: run bash scripts/check-format.sh --fix" >&2; exit 1; }
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_TESTS=ON >/dev/null
cmake --build build-test
# The suite gets a temporary folder of its own: whatever a test leaves in it
# is a fault, because the tests must clean up after themselves.
suite_tmp=$(mktemp -d "${TMPDIR:-/tmp}/qv-suite-XXXXXX")
# Others may pass through it (not list it): the data folder checks need a folder
# that other users could reach, and skip without one.
chmod 0711 "$suite_tmp"
trap 'rm -rf "$suite_tmp"' EXIT
# A failing step does not stop the run: the clang build and the fuzz runs
# below still show what they find, and the script fails at the end.
failed=0
(cd build-test && TMPDIR="$suite_tmp" ctest --output-on-failure -j "$(nproc)" "$@") || failed=1
if [ -n "$(ls -A "$suite_tmp")" ]; then
  echo "The tests left these in the temporary folder:" >&2
  ls -A "$suite_tmp" >&2
  failed=1
fi

# The whole tree must also compile with Debian 12's clang (the fuzz build's compiler).
bash scripts/compile-with-clang.sh build-clang || failed=1

fuzz_seconds=${QV_FUZZ_SECONDS:-10}
if [ "$fuzz_seconds" != 0 ] && bash fuzz/run.sh --available; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_COMPILER=clang -DQV_FUZZ=ON -DQV_TESTS=OFF >/dev/null
  # Only the fuzz programs and what they link, not the whole program a second time.
  mapfile -t fuzz_targets < <(ninja -C build-fuzz -t targets all | sed -n 's/^\(fuzz_[a-z_]*\): .*/\1/p' | grep -v _autogen)
  if cmake --build build-fuzz --target "${fuzz_targets[@]}"; then
    SECONDS_EACH=$fuzz_seconds JOBS=$(nproc) bash fuzz/run.sh build-fuzz || failed=1
  else
    failed=1
  fi
fi

if [ "$failed" != 0 ]; then
  echo "Something above failed: the tests, the clang build or a fuzz run." >&2
  exit 1
fi
