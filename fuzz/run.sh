#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer and runs
# each for the given number of seconds (default 12) over a scratch copy of its corpus.
# A crash input is kept in fuzz/crashes/ and the script fails. With --merge, new inputs that
# add coverage are merged into the committed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-12}
merge=${2:-}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRAWLIX_FUZZ=ON -DTRAWLIX_SANITIZE=address -DTRAWLIX_TESTS=OFF -DTRAWLIX_GUI=OFF >/dev/null
targets=$(sed -n 's/^set(TRAWLIX_FUZZ_TARGETS \(.*\))$/\1/p' fuzz/CMakeLists.txt)
cmake --build build-fuzz --target $(for t in $targets; do printf '%s_fuzz ' "$t"; done)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p fuzz/crashes
status=0
for t in $targets; do
    mkdir -p "$scratch/$t"
    cp -r fuzz/corpus/$t/. "$scratch/$t/"
    echo "== fuzz $t for ${seconds}s"
    if ! (cd "$scratch" && ASAN_OPTIONS=detect_leaks=1 "$OLDPWD/build-fuzz/fuzz/${t}_fuzz" \
            -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2560 -timeout=10 \
            -artifact_prefix="$OLDPWD/fuzz/crashes/${t}-" "$scratch/$t" 2>"$scratch/$t.log"); then
        tail -n 40 "$scratch/$t.log"
        status=1
    else
        grep -E '^#[0-9]+.*DONE' "$scratch/$t.log" | tail -n 1 || true
    fi
    if [ "$merge" = "--merge" ]; then
        "build-fuzz/fuzz/${t}_fuzz" -merge=1 -max_len=65536 fuzz/corpus/$t "$scratch/$t" 2>/dev/null
    fi
done
exit $status
