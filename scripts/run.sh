#!/usr/bin/env bash
# Installs what building and starting Trawlix needs (not the test tools), builds the two
# programs without the tests and starts the desktop program; arguments go to it (a .tlx site
# document to open). With --cli first, runs trawlix-cli with the other arguments instead.
# TRAWLIX_CMAKE_ARGS adds options to the build, e.g. "-DTRAWLIX_TESTS=ON" to build the tests too.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
# shellcheck disable=SC2086
cmake --preset default -G Ninja -DTRAWLIX_TESTS=OFF ${TRAWLIX_CMAKE_ARGS:-} >/dev/null
cmake --build --preset default
if [ "${1:-}" = "--cli" ]; then
    shift
    exec ./build/src/cli/trawlix-cli "$@"
fi
exec ./build/src/app/trawlix "$@"
