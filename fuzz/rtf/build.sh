#!/bin/sh
# Builds the libFuzzer target of the RTF reader with clang, ASan and UBSan (outside the CMake build)
# and seeds its corpus with the shared RTF corpus, the generated reference document and the saved
# cases. Usage: fuzz/rtf/build.sh [outdir]; then run
#   <outdir>/rtffuzzer -max_total_time=300 -max_len=20000 <outdir>/corpus-rtf
# A crash it finds goes into fuzz/rtf/cases/, which the editor tests replay.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/build-fuzz}
mkdir -p "$out/corpus-rtf"
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" $(pkg-config --cflags Qt6Gui) \
    "$here/rtffuzzer.cpp" "$root/src/editor/rtfreader.cpp" $(pkg-config --libs Qt6Gui) -o "$out/rtffuzzer"
cp "$here"/cases/* "$out/corpus-rtf/"
shared="$root/../shared/corpus/rtf"
[ -d "$shared" ] && cp "$shared"/*.rtf "$out/corpus-rtf/"
[ -f "$root/build/bin/data/index.rtf" ] && cp "$root/build/bin/data/index.rtf" "$out/corpus-rtf/"
echo "built in $out"
