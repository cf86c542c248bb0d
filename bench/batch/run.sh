#!/usr/bin/env bash
# Batch benchmark: fit the camera photos into 800x600 and save them as JPEG, with quorvex (console mode)
# and, on the same files in the same run, with gm mogrify, ImageMagick's mogrify and vipsthumbnail.
#   bench/batch/run.sh [runs]     (default 3 timed runs per tool after one warm-up)
# Environment: QV_BUILD (build folder holding bin/quorvex, default build/), QUORVEX (the program itself),
# QV_SHARED_DIR (default ../shared), BENCH_CPUS (a CPU list for taskset, e.g. 0-1: every tool is
# pinned to those CPUs, and their thread pools size themselves to them).
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
RUNS=${1:-3}
BUILD=${QV_BUILD:-$ROOT/build}
SHARED=${QV_SHARED_DIR:-$ROOT/../shared}
QUORVEX=${QUORVEX:-$BUILD/bin/quorvex}

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v vipsthumbnail >/dev/null || need+=(libvips-tools)
[ -x /usr/bin/mogrify ] || need+=(imagemagick)
if [ ${#need[@]} -gt 0 ]; then
    echo "bench: installing ${need[*]}" >&2
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
if [ ! -x "$QUORVEX" ]; then
    echo "bench: building quorvex (Release) in $BUILD" >&2
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD" -j 2 --target quorvex qv_data
fi

# The camera originals only: the example candidate and the EXIF-less wallpaper are left out.
photos=()
for f in "$SHARED"/photos/*.jpg; do
    case "$(basename "$f")" in example-candidate.jpg | seeding-*) continue ;; esac
    photos+=("$f")
done
[ ${#photos[@]} -gt 0 ] || { echo "bench: no photos in $SHARED/photos" >&2; exit 1; }

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir "$TMP/src"
cp "${photos[@]}" "$TMP/src/"
# The shared originals are read-only; the copies are saved over, which a write-protected file refuses.
chmod u+w "$TMP"/src/*
WORK=$TMP/work
# The program's paths use "\" as folder separator ("/" starts a switch).
WORK_SYS=$(printf '%s' "$WORK" | tr '/' '\\')

# Every tool writes JPEG at quality 75. quorvex decodes a JPEG that is about to be shrunk at a reduced
# DCT scale (its deferred decode); gm and ImageMagick get the same advantage from their JPEG size hint,
# so both forms of each are timed. quorvex and vipsthumbnail also turn photos upright by their EXIF
# orientation; the mogrify runs do not.
QV_CMD="$QUORVEX --console \"/folder:$WORK_SYS /fx.ResizeAspect 800, 600 /fx.SaveJPGLumFactor = 75 /fx.SaveJPGChromFactor = 75 /fx.SaveFile /exit\""
GM_CMD="gm mogrify -resize 800x600 -quality 75 $WORK/*.jpg"
GM_HINT_CMD="gm mogrify -size 1600x1200 -resize 800x600 -quality 75 $WORK/*.jpg"
IM_CMD="/usr/bin/mogrify -resize 800x600 -quality 75 $WORK/*.jpg"
IM_HINT_CMD="/usr/bin/mogrify -define jpeg:size=1600x1200 -resize 800x600 -quality 75 $WORK/*.jpg"
VIPS_CMD="vipsthumbnail --size 800x600 -o 'tn_%s.jpg[Q=75]' $WORK/*.jpg"

# One checked run first: every tool must really produce photos that fit the box.
check() {
    local name=$1 cmd=$2 pattern=$3
    rm -rf "$WORK"; cp -r "$TMP/src" "$WORK"
    bash -c "$cmd" >/dev/null 2>"$TMP/err" || { echo "bench: $name failed:" >&2; cat "$TMP/err" >&2; exit 1; }
    local n=0
    for out in $WORK/$pattern; do
        read -r w h < <(gm identify -format '%w %h' "$out")
        if [ "$w" -gt 800 ] || [ "$h" -gt 600 ]; then
            echo "bench: $name left $out at ${w}x${h}" >&2; exit 1
        fi
        n=$((n + 1))
    done
    [ "$n" -eq ${#photos[@]} ] || { echo "bench: $name wrote $n of ${#photos[@]} photos" >&2; exit 1; }
    # shellcheck disable=SC2086
    echo "bench: $name: output $(cat $WORK/$pattern | wc -c) bytes" >&2
}
check quorvex "$QV_CMD" '*.jpg'
check "gm mogrify" "$GM_CMD" '*.jpg'
check "gm mogrify -size" "$GM_HINT_CMD" '*.jpg'
check "ImageMagick mogrify" "$IM_CMD" '*.jpg'
check "ImageMagick jpeg:size" "$IM_HINT_CMD" '*.jpg'
check vipsthumbnail "$VIPS_CMD" 'tn_*.jpg'

PIN=()
[ -n "${BENCH_CPUS:-}" ] && PIN=(taskset -c "$BENCH_CPUS")
echo "bench: ${#photos[@]} photos, $(du -sh "$TMP/src" | cut -f1), $("${PIN[@]}" nproc) CPUs, $RUNS runs each" >&2
"${PIN[@]}" hyperfine --warmup 1 --runs "$RUNS" --style basic --export-json "$TMP/result.json" \
    --prepare "rm -rf '$WORK'; cp -r '$TMP/src' '$WORK'" \
    -n quorvex "$QV_CMD" -n "gm mogrify" "$GM_CMD" -n "gm mogrify -size" "$GM_HINT_CMD" \
    -n "ImageMagick mogrify" "$IM_CMD" -n "ImageMagick jpeg:size" "$IM_HINT_CMD" \
    -n vipsthumbnail "$VIPS_CMD" >&2

python3 - "$TMP/result.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = next(r for r in results if r["command"] == "quorvex")["mean"]
print(f"{'tool':<24}{'mean s':>9}{'± s':>8}{'min s':>9}{'time quorvex/tool':>19}")
for r in results:
    print(f"{r['command']:<24}{r['mean']:>9.2f}{r['stddev'] or 0:>8.2f}{r['min']:>9.2f}{base / r['mean']:>19.2f}")
PY
