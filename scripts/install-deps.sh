#!/usr/bin/env bash
# Installs the Debian 12 packages Trawlix needs, and only those that are missing.
#   install-deps.sh          what building and starting the programs needs (run.sh)
#   install-deps.sh --tests  that, and what the tests, the sanitizer builds, the fuzz targets,
#                            the install checks and the packages need (test.sh, CI, package.sh)
# A package counts as installed when dpkg has unpacked and configured it; one whose triggers
# are still pending (another apt job is busy) is installed too. apt-get waits up to ten
# minutes for the lock of another apt job instead of failing at once.
set -euo pipefail

build_packages=(
    build-essential cmake ninja-build pkg-config
    libcurl4-openssl-dev zlib1g-dev libbrotli-dev libzstd-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-webengine-dev qt6-qpa-plugins
    libsecret-1-dev
)
test_packages=(
    git
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-format clang libclang-rt-14-dev
    python3 python3-pyftpdlib nginx-light jq
    dbus-daemon python3-dbus python3-gi
    desktop-file-utils appstream shared-mime-info libglib2.0-bin libxml2-utils man-db
    dpkg-dev fakeroot lintian strace bash-completion
)

why="building and starting Trawlix"
wanted=("${build_packages[@]}")
if [ "${1:-}" = "--tests" ]; then
    why="building Trawlix and running its tests and checks"
    wanted+=("${test_packages[@]}")
fi

# Installed: "install ok installed", or unpacked and only waiting for its triggers.
is_installed() {
    local status
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null) || return 1
    [[ "${status:1:1}" == [iWt] ]]
}

missing=()
for p in "${wanted[@]}"; do
    is_installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "install-deps: installing for $why: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
lock_wait=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock_wait[@]}" update -qq
$sudo apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
