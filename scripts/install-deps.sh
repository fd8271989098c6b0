#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Trawlix need.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config git
    libcurl4-openssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-format clang libclang-rt-14-dev
    python3 python3-pyftpdlib
    dbus-daemon python3-dbus python3-gi
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-webengine-dev
    desktop-file-utils appstream shared-mime-info libglib2.0-bin libxml2-utils man-db
    dpkg-dev fakeroot lintian strace
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
