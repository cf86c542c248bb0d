#!/bin/sh
# Builds (Release) and runs the pane benchmark offscreen: photo list adds and the preview round trip.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
[ -d "$build" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target qv_panes_bench qv_data -j6
QT_QPA_PLATFORM=offscreen "$build/bin/qv_panes_bench"
