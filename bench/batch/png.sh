#!/usr/bin/env bash
# PNG benchmark: convert the camera photos (JPEG) to PNG at full size with quorvex (console mode) and,
# on the same files in the same run, with vips, gm mogrify and ImageMagick's mogrify, each at its own
# default PNG settings; prints the times and quorvex's time over the best of the others.
#   bench/batch/png.sh [runs]     (default 3 timed runs per tool after one warm-up)
# Environment: as bench/batch/run.sh (QV_BUILD, QUORVEX, QV_SHARED_DIR, BENCH_CPUS).
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
RUNS=${1:-3}
BUILD=${QV_BUILD:-$ROOT/build}
SHARED=${QV_SHARED_DIR:-$ROOT/../shared}
QUORVEX=${QUORVEX:-$BUILD/bin/quorvex}

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v vips >/dev/null || need+=(libvips-tools)
[ -x /usr/bin/mogrify ] || need+=(imagemagick)
command -v pngcheck >/dev/null || need+=(pngcheck)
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
WORK=$TMP/work
WORK_SYS=$(printf '%s' "$WORK" | tr '/' '\\')

# quorvex keeps each file's name (the .jpg files hold PNG afterwards) and turns photos upright by their
# EXIF orientation; the others write .png files beside the originals and do not turn them.
QV_CMD="$QUORVEX --console \"/folder:$WORK_SYS /fx.SaveFileType = 15 /fx.SaveFile /exit\""
VIPS_CMD="for f in $WORK/*.jpg; do vips copy \"\$f\" \"\${f%.jpg}.png\"; done"
GM_CMD="gm mogrify -format png $WORK/*.jpg"
IM_CMD="/usr/bin/mogrify -format png $WORK/*.jpg"

# One checked run first: every tool must write a PNG file for each photo; pngcheck must accept ours
# (vips' libpng writes eXIf twice, which pngcheck refuses).
check() {
    local name=$1 cmd=$2 pattern=$3 n=0 bytes=0
    rm -rf "$WORK"; cp -r "$TMP/src" "$WORK"
    bash -c "$cmd" >/dev/null 2>"$TMP/err" || { echo "bench: $name failed:" >&2; cat "$TMP/err" >&2; exit 1; }
    for out in $WORK/$pattern; do
        if [ "$name" = quorvex ]; then
            pngcheck -q "$out" >/dev/null || { echo "bench: $name wrote a bad PNG: $out" >&2; exit 1; }
        fi
        [ "$(head -c 4 "$out" | od -An -tx1 | tr -d ' ')" = 89504e47 ] || { echo "bench: $out is no PNG" >&2; exit 1; }
        n=$((n + 1)); bytes=$((bytes + $(stat -c %s "$out")))
    done
    [ "$n" -eq ${#photos[@]} ] || { echo "bench: $name wrote $n of ${#photos[@]} photos" >&2; exit 1; }
    echo "bench: $name: output $bytes bytes" >&2
}
check quorvex "$QV_CMD" '*.jpg'
check vips "$VIPS_CMD" '*.png'
check "gm mogrify" "$GM_CMD" '*.png'
check "ImageMagick mogrify" "$IM_CMD" '*.png'

PIN=()
[ -n "${BENCH_CPUS:-}" ] && PIN=(taskset -c "$BENCH_CPUS")
echo "bench: ${#photos[@]} photos, $("${PIN[@]}" nproc) CPUs, $RUNS runs each" >&2
"${PIN[@]}" hyperfine --warmup 1 --runs "$RUNS" --style basic --export-json "$TMP/result.json" \
    --prepare "rm -rf '$WORK'; cp -r '$TMP/src' '$WORK'" \
    -n quorvex "$QV_CMD" -n vips "$VIPS_CMD" -n "gm mogrify" "$GM_CMD" -n "ImageMagick mogrify" "$IM_CMD" >&2

python3 - "$TMP/result.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = next(r for r in results if r["command"] == "quorvex")["mean"]
best = min(r["mean"] for r in results if r["command"] != "quorvex")
print(f"{'tool':<24}{'mean s':>9}{'± s':>8}{'min s':>9}{'time quorvex/tool':>19}")
for r in results:
    print(f"{r['command']:<24}{r['mean']:>9.2f}{r['stddev'] or 0:>8.2f}{r['min']:>9.2f}{base / r['mean']:>19.2f}")
print(f"quorvex / best of the others: {base / best:.2f}")
PY
