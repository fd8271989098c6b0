#!/usr/bin/env bash
# Builds the Debian packages trawlix and trawlix-cli (a Release build with Debian's hardening
# flags, installed under /usr) into build-package/, or into the folder given as the first
# argument, then lists their contents and dependencies. Two builds of one commit give the same
# bytes: every date inside comes from the last commit (SOURCE_DATE_EPOCH), the resources carry
# no time stamps, and the binaries are stripped.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-package}
./scripts/install-deps.sh --tests
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
# The names of the source and build folders must not reach the binaries (nor, through the
# debugging sections, their build ids). The last matching map wins, and the build folder may
# lie inside the source folder: its map comes last. What the toolkit's code generator writes
# depends on how deep the build folder lies below the root, so two builds agree byte for byte
# in build folders of the same depth (the default one, for example).
map="-ffile-prefix-map=$(pwd)=. -ffile-prefix-map=$out=build"
CFLAGS="$CFLAGS $map"
CXXFLAGS="$CXXFLAGS $map"
export CFLAGS CXXFLAGS LDFLAGS
cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTRAWLIX_TESTS=OFF
cmake --build "$out"
(cd "$out" && cpack -G DEB)
# cpack stamps the archives and their files with the time of the build; dpkg-deb packs them
# again with every date clamped to SOURCE_DATE_EPOCH, files in sorted order, owned by root.
for deb in "$out"/*.deb; do
    tree=$(mktemp -d)
    dpkg-deb -R "$deb" "$tree/root"
    find "$tree/root" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    dpkg-deb --root-owner-group -Zxz --build "$tree/root" "$deb" >/dev/null
    rm -rf "$tree"
done
for deb in "$out"/*.deb; do
    echo "== $deb"
    dpkg-deb --info "$deb"
    dpkg-deb --contents "$deb"
done
