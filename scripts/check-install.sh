#!/usr/bin/env bash
# Installs the build in build/ into a temporary prefix and checks what was installed: the
# installed programs run from there and find their own files, and the desktop entry, metainfo,
# MIME package and manuals are valid. Then builds the Debian packages and runs lintian on them.
# Needs a finished build in build/ (./scripts/test.sh makes one).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
prefix="$work/prefix"
app_id=org.trawlix.trawlix

echo "-- install into $prefix"
cmake --install build --prefix "$prefix" >/dev/null
"$prefix/bin/trawlix-cli" --version
"$prefix/bin/trawlix" --version
# The renderer is installed beside the desktop program; as root it refuses to run.
[ -x "$prefix/bin/trawlix-render" ] || { echo "trawlix-render is not installed"; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/trawlix" --help >/dev/null

echo "-- a copy from a local server with the installed trawlix-cli"
mkdir -p "$work/site/sub" "$work/home"
printf '<html><a href="a.html">a</a> <a href="sub/b.html">b</a></html>' >"$work/site/index.html"
printf '<html><a href="index.html">home</a></html>' >"$work/site/a.html"
printf '<html>b</html>' >"$work/site/sub/b.html"
port_file="$work/port"
python3 - "$work/site" "$port_file" <<'PY' &
import functools, http.server, sys
class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
handler = functools.partial(Quiet, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2], "w").write(str(server.server_address[1]))
server.serve_forever()
PY
server_pid=$!
for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.1; done
port=$(cat "$port_file")
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" TRAWLIX_INI="$work/dnld.ini" \
    "$prefix/bin/trawlix-cli" --quiet --threads 2 --folder "$work/dl" \
    "http://127.0.0.1:$port/index.html"
for f in index.html a.html sub/b.html; do
    cmp "$work/site/$f" "$work/dl/127.0.0.1:$port/$f"
done

echo "-- the installed desktop program, offscreen, finds its files under the prefix"
opened="$work/opened"
root_flags=()
[ "$(id -u)" -eq 0 ] && root_flags=(env QTWEBENGINE_DISABLE_SANDBOX=1)
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache" \
    TRAWLIX_INI="$work/dnld.ini" QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu" \
    "${root_flags[@]}" timeout 8 strace -f -qq -e trace=openat -o "$opened" \
    "$prefix/bin/trawlix" >/dev/null 2>&1 || true
module_folder=$(cd "$prefix" && find . -path '*/trawlix/advert.so' -printf '%h\n' | sed 's|^\./||')
for folder in share/trawlix "$module_folder"; do
    if [ -d "$prefix/$folder" ]; then
        grep -q "\"$prefix/$folder/[^\"]*\"" "$opened" ||
            { echo "the installed program opened nothing in $prefix/$folder"; exit 1; }
        echo "opened from $folder: $(grep -o "\"$prefix/$folder/[^\"]*\"" "$opened" | sort -u | tr '\n' ' ')"
    fi
done

echo "-- desktop entry, metainfo, MIME type, manuals"
desktop-file-validate "$prefix/share/applications/$app_id.desktop"
appstreamcli validate --pedantic --no-net "$prefix/share/metainfo/$app_id.metainfo.xml"
xmllint --noout "$prefix/share/mime/packages/$app_id.xml"
mime="$work/mime-data"
mkdir -p "$mime/mime/packages"
cp "$prefix/share/mime/packages/$app_id.xml" "$mime/mime/packages/"
update-mime-database "$mime/mime" >/dev/null 2>&1
"$prefix/bin/trawlix-cli" --quiet --help >/dev/null
HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" TRAWLIX_INI="$work/dnld.ini" \
    "$prefix/bin/trawlix-cli" --quiet --folder "$work/dl" --save "$work/site-doc" \
    "http://127.0.0.1:$port/index.html"
cp "$work/site-doc" "$work/site.tlx"
for f in site.tlx site-doc; do
    type=$(XDG_DATA_HOME="$work/none" XDG_DATA_DIRS="$mime" gio info -a standard::content-type \
        "$work/$f" | sed -n 's/.*standard::content-type: //p')
    echo "$f: $type"
    [ "$type" = application/x-trawlix-site ]
done
for page in "$prefix"/share/man/man1/trawlix*.1*; do
    out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [ -z "$out" ] || { echo "$page: $out"; exit 1; }
done
bash -n "$prefix/share/bash-completion/completions/trawlix-cli"

echo "-- Debian packages, built twice: the same bytes each time"
./scripts/package.sh >"$work/package.log" 2>&1 || { tail -30 "$work/package.log"; exit 1; }
mkdir "$work/first-build"
cp build-package/*.deb "$work/first-build/"
./scripts/package.sh >"$work/package-again.log" 2>&1 || { tail -30 "$work/package-again.log"; exit 1; }
for deb in build-package/*.deb; do
    dpkg-deb --field "$deb" Package Version Section Depends Recommends
    dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$'
    cmp "$deb" "$work/first-build/$(basename "$deb")" ||
        { echo "$deb: a second build gave other bytes"; exit 1; }
done
dpkg-deb --field build-package/trawlix_*.deb Depends | grep -q 'qt6-qpa-plugins' ||
    { echo "the desktop package does not depend on the platform plugins"; exit 1; }
# Accepted: a package made outside Debian closes no bug of Debian's (ITP).
lintian --fail-on warning,info --suppress-tags initial-upload-closes-no-bugs build-package/*.deb
echo "install checks passed"
