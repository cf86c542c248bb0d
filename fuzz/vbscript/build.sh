#!/bin/sh
# Builds the engine fuzz target with clang, libFuzzer, AddressSanitizer and UBSan in its own build
# folder (outside the default build), then optionally runs it.
# Usage: fuzz/vbscript/build.sh [BUILD_DIR]          build only
#        FUZZ_SECONDS=600 fuzz/vbscript/build.sh     build, then fuzz for that long
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-fuzz}
command -v clang++ >/dev/null || { echo "needs clang (apt-get install -y clang libclang-rt-14-dev)" >&2; exit 2; }

san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$san -fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$build" -j2 --target qv_vbscript
clang++ -std=c++20 -g -O1 $san -fsanitize=fuzzer -I"$root/src" "$here/fuzz_engine.cpp" \
    "$build/src/vbscript/libqv_vbscript.a" $(pkg-config --libs libpcre2-16) -lpthread -o "$build/fuzz_engine"
echo "built $build/fuzz_engine"

if [ -n "${FUZZ_SECONDS:-}" ]; then
    corpus="$build/corpus"
    mkdir -p "$corpus" "$build/artifacts"
    # Seeds: the language test scripts.
    cp "$root"/tests/vbscript/scripts/*.vbs "$corpus"/ 2>/dev/null || true
    cd "$build"
    # Fork mode keeps fuzzing past a finding; every finding lands in artifacts/.
    "$build/fuzz_engine" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$FUZZ_SECONDS" -max_len=8192 -timeout=10 -rss_limit_mb=4096 \
        -dict="$here/vbscript.dict" -artifact_prefix="$build/artifacts/" "$corpus"
fi
