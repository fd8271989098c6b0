#!/usr/bin/env bash
# Installs what is needed, builds Trawlix and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default -G Ninja
cmake --build --preset default
exec ./build/src/cli/trawlix-cli "$@"
