#!/usr/bin/env bash
# Installs what is missing, builds qv and starts it. Arguments go to qv.
# Without QV_SERVICE_DOMAIN, the local service (localservice/) starts first on
# loopback and qv goes there; the demo accounts to sign in with are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Release's code, with debug information (which costs nothing at run time): the
# list of functions a start runs (src/app/start-order.txt) is made from it, and
# -O2's other inlining would leave much of a start outside the list.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O3 -DNDEBUG -g" \
  -DCMAKE_C_FLAGS_RELEASE="-O3 -DNDEBUG -g" -DQV_TESTS=OFF >/dev/null
cmake --build build --target qv
if [ -z "${QV_SERVICE_DOMAIN:-}" ]; then
  bash localservice/qv-local-service start
  # shellcheck source=/dev/null
  source <(bash localservice/qv-local-service env)
  echo "qv signs in at the local service. To stop the service: bash localservice/qv-local-service stop"
fi
exec build/bin/qv "$@"
