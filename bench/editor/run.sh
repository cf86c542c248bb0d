#!/bin/sh
# Builds (Release) and runs the colouring benchmark: the editor's one-pass colouring against the literal
# step-by-step colouring on a 300-line script with the shipped catalogue.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target qv_colorbench >/dev/null
"$root/build/bin/qv_colorbench" "$root/data"
