#!/usr/bin/env bash
# Installs what is needed, builds Trawlix and starts the desktop program; arguments go to it
# (a .tlx site document to open). With --cli first, runs trawlix-cli with the other arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default -G Ninja
cmake --build --preset default
if [ "${1:-}" = "--cli" ]; then
    shift
    exec ./build/src/cli/trawlix-cli "$@"
fi
exec ./build/src/app/trawlix "$@"
