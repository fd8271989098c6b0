#!/usr/bin/env bash
# Installs what is needed, builds Trawlix and its tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --tests
cmake --preset default -G Ninja -DTRAWLIX_TESTS=ON ${TRAWLIX_CMAKE_ARGS:-}
cmake --build --preset default
ctest --preset default -j "$(nproc)"
