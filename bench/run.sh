#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The site-copy benchmark in one command: installs the servers and peer copiers it needs, builds
# trawlix-cli in Release into build-bench/ and runs bench/runner.py with the arguments given
# (for example --quick, --full, --scenario latency, --pages 5000; see runner.py --help).
set -euo pipefail

cd "$(dirname "$0")/.."
root=$(pwd)

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

# Debian package for each command the benchmark runs.
need=()
command -v python3 >/dev/null || need+=(python3)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || need+=(nginx-light)
command -v wget2 >/dev/null || need+=(wget2)
command -v httrack >/dev/null || need+=(httrack)
command -v curl >/dev/null || need+=(curl)
[ -x /usr/bin/time ] || need+=(time)
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
[ -e /usr/include/x86_64-linux-gnu/curl/curl.h ] || [ -e /usr/include/curl/curl.h ] ||
    need+=(libcurl4-openssl-dev)

if [ ${#need[@]} -gt 0 ]; then
    echo "installing: ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -q
    if ! $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${need[@]}"; then
        # Releases without the light flavour of nginx carry only the plain package.
        need=("${need[@]/nginx-light/nginx}")
        $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${need[@]}"
    fi
fi

generator=()
if [ ! -e build-bench/CMakeCache.txt ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
fi
cmake -S . -B build-bench "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DTRAWLIX_TESTS=OFF \
    >/dev/null
cmake --build build-bench --target trawlix-cli -j "$(nproc)" >/dev/null

exec python3 "$root/bench/runner.py" --cli "$root/build-bench/src/cli/trawlix-cli" "$@"
