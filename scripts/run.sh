#!/usr/bin/env bash
# Installs what is missing, builds qv and starts it. Arguments go to qv.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=OFF >/dev/null
cmake --build build --target qv
exec build/bin/qv "$@"
