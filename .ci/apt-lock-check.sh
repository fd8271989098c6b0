#!/usr/bin/env bash
# install-deps.sh while another apt job holds dpkg's frontend lock: it must wait for the lock
# and then install what is missing, not fail at once. One small package of the test list is
# removed first so that there is something to install.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "apt lock check: needs root, skipped"; exit 0; }
package=strace
export DEBIAN_FRONTEND=noninteractive
apt-get -o DPkg::Lock::Timeout=600 remove -y -qq "$package" >/dev/null
held=$(mktemp)
python3 - "$held" <<'PY' &
import fcntl, sys, time
with open("/var/lib/dpkg/lock-frontend", "w") as lock:
    fcntl.lockf(lock, fcntl.LOCK_EX)
    open(sys.argv[1], "w").write("held")
    time.sleep(20)
PY
holder=$!
for _ in $(seq 100); do [ -s "$held" ] && break; sleep 0.1; done
start=$(date +%s)
./scripts/install-deps.sh --tests
waited=$(($(date +%s) - start))
wait "$holder"
rm -f "$held"
dpkg-query -W -f='${db:Status-Abbrev}' "$package" | grep -q '^ii' ||
    { echo "apt lock check: $package was not installed"; exit 1; }
[ "$waited" -ge 15 ] || { echo "apt lock check: install-deps did not wait for the lock"; exit 1; }
echo "apt lock check: install-deps waited ${waited} s for the lock, then installed $package"
