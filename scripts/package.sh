#!/usr/bin/env bash
# Builds the Debian packages trawlix and trawlix-cli into build-package/ (a Release build with
# Debian's hardening flags, installed under /usr), then lists their contents and dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --tests
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS
rm -rf build-package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTRAWLIX_TESTS=OFF
cmake --build build-package
(cd build-package && cpack -G DEB)
for deb in build-package/*.deb; do
    echo "== $deb"
    dpkg-deb --info "$deb"
    dpkg-deb --contents "$deb"
done
