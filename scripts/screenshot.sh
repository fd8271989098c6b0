#!/usr/bin/env bash
# Re-makes docs/screenshot.png, the README's picture of the main window during a copy, on Qt's
# offscreen platform. Run it again whenever the window changes.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default -G Ninja >/dev/null
cmake --build --preset default --target trawlix-screenshot
# The page pane's browser refuses to start as root without this (it turns off its sandbox).
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu" \
    ./build/tests/trawlix-screenshot docs/screenshot.png
echo "wrote docs/screenshot.png"
