#!/usr/bin/env bash
# Batch benchmark: a table of everyday jobs over the camera photos, each done by quorvex (console mode)
# and, on the same files in the same run, by vipsthumbnail/vips, gm mogrify and ImageMagick's mogrify.
#   bench/batch/run.sh [runs]     (default 3 timed runs per tool after one warm-up)
# Environment: QV_BUILD (build folder holding bin/quorvex, default build/), QUORVEX (the program itself),
# QUORVEX_BEFORE (another quorvex to time beside it, e.g. a build of an earlier commit), QV_SHARED_DIR
# (default ../shared), JOBS (the jobs to run, default all: fit thumbs png webp grey mark), COPIES (each
# photo this many times, default 1), WARMUP (untimed runs first, default 1), BENCH_CPUS (a CPU list for
# taskset, e.g. 0-1: every tool is pinned to those CPUs, and their thread pools size themselves to them).
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
RUNS=${1:-3}
BUILD=${QV_BUILD:-$ROOT/build}
SHARED=${QV_SHARED_DIR:-$ROOT/../shared}
QUORVEX=${QUORVEX:-$BUILD/bin/quorvex}
QUORVEX_BEFORE=${QUORVEX_BEFORE:-}
JOBS=${JOBS:-fit thumbs png webp grey mark}
COPIES=${COPIES:-1}
WARMUP=${WARMUP:-1}

need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v vipsthumbnail >/dev/null || need+=(libvips-tools)
[ -x /usr/bin/mogrify ] || need+=(imagemagick)
command -v fc-match >/dev/null || need+=(fontconfig)
[ -x /usr/bin/time ] || need+=(time)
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
for ((c = 1; c <= COPIES; c++)); do
    for f in "${photos[@]}"; do cp "$f" "$TMP/src/$c-$(basename "$f")"; done
done
COUNT=$(ls "$TMP/src" | wc -l)
# The shared originals are read-only; the copies are saved over, which a write-protected file refuses.
chmod u+w "$TMP"/src/*
WORK=$TMP/work
# The program's paths use "\" as folder separator ("/" starts a switch).
WORK_SYS=$(printf '%s' "$WORK" | tr '/' '\\')
SCRIPTS_SYS=$(printf '%s' "$ROOT/scripts" | tr '/' '\\')
FONT=$(fc-match 'Liberation Sans:bold' -f '%{file}')

# One job: its quorvex CommandLine (after "/folder:..."), the three peers' commands (empty: the peer
# has no plain command for it) and the file patterns each leaves its results under.
declare -A QV VIPS GM IM QV_OUT VIPS_OUT GM_OUT IM_OUT TITLE
each() { # a command run once per photo, for the tools that take one file at a time
    printf 'for f in %s/*.jpg; do n=$(basename "$f" .jpg); %s; done' "$WORK" "$1"
}
TITLE[fit]="fit 800×600, JPEG q75"
QV[fit]="/fx.ResizeAspect 800, 600 /fx.SaveJPGLumFactor = 75 /fx.SaveJPGChromFactor = 75 /fx.SaveFile"
VIPS[fit]="vipsthumbnail --size 800x600 -o 'tn_%s.jpg[Q=75]' $WORK/*.jpg"
GM[fit]="gm mogrify -size 1600x1200 -resize 800x600 -quality 75 $WORK/*.jpg"
IM[fit]="/usr/bin/mogrify -define jpeg:size=1600x1200 -resize 800x600 -quality 75 $WORK/*.jpg"
QV_OUT[fit]='*.jpg' VIPS_OUT[fit]='tn_*.jpg' GM_OUT[fit]='*.jpg' IM_OUT[fit]='*.jpg'

TITLE[thumbs]="square thumbnails 160×160 (centre crop, resize), JPEG q90"
QV[thumbs]="/loadqv3script:$SCRIPTS_SYS\\square-thumbnails.qv3"
VIPS[thumbs]="vipsthumbnail --size 160x160 --smartcrop centre -o 'thumb_%s.jpg[Q=90]' $WORK/*.jpg"
GM[thumbs]="gm mogrify -size 320x320 -thumbnail '160x160^' -gravity center -extent 160x160 -quality 90 $WORK/*.jpg"
IM[thumbs]="/usr/bin/mogrify -define jpeg:size=320x320 -thumbnail '160x160^' -gravity center -extent 160x160 -quality 90 $WORK/*.jpg"
QV_OUT[thumbs]='thumb_*.jpg' VIPS_OUT[thumbs]='thumb_*.jpg' GM_OUT[thumbs]='*.jpg' IM_OUT[thumbs]='*.jpg'

TITLE[png]="convert to PNG (zlib level 6)"
QV[png]="/loadqv3script:$SCRIPTS_SYS\\convert-to-png.qv3"
VIPS[png]=$(each 'vips copy "$f" "'"$WORK"'/$n.png[compression=6]"')
GM[png]="gm mogrify -format png -quality 65 $WORK/*.jpg"
IM[png]="/usr/bin/mogrify -format png -quality 65 $WORK/*.jpg"
QV_OUT[png]='*.png' VIPS_OUT[png]='*.png' GM_OUT[png]='*.png' IM_OUT[png]='*.png'

TITLE[webp]="convert to WebP q80"
QV[webp]='/fx.SaveFileType = 20 /fx.SaveFileNameExtension "webp" /fx.SaveJPGLumFactor = 80 /fx.SaveFile'
VIPS[webp]=$(each 'vips copy "$f" "'"$WORK"'/$n.webp[Q=80]"')
GM[webp]="gm mogrify -format webp -quality 80 $WORK/*.jpg"
IM[webp]="/usr/bin/mogrify -format webp -quality 80 $WORK/*.jpg"
QV_OUT[webp]='*.webp' VIPS_OUT[webp]='*.webp' GM_OUT[webp]='*.webp' IM_OUT[webp]='*.webp'

TITLE[grey]="greyscale copies, JPEG q90"
QV[grey]="/loadqv3script:$SCRIPTS_SYS\\greyscale-copies.qv3"
VIPS[grey]=$(each 'vips colourspace "$f" "'"$WORK"'/grey_$n.jpg[Q=90]" b-w')
GM[grey]="gm mogrify -colorspace gray -quality 90 $WORK/*.jpg"
IM[grey]="/usr/bin/mogrify -colorspace Gray -quality 90 $WORK/*.jpg"
QV_OUT[grey]='grey_*.jpg' VIPS_OUT[grey]='grey_*.jpg' GM_OUT[grey]='*.jpg' IM_OUT[grey]='*.jpg'

TITLE[mark]="text watermark (Liberation Sans Bold 37 px, white), JPEG q90"
QV[mark]="/loadqv3script:$SCRIPTS_SYS\\text-watermark.qv3"
VIPS[mark]=""
GM[mark]="gm mogrify -font $FONT -pointsize 37 -fill white -gravity SouthWest -draw \"text 20,30 '(c) Quorvex sample'\" -quality 90 $WORK/*.jpg"
IM[mark]="/usr/bin/mogrify -font $FONT -pointsize 37 -fill white -gravity SouthWest -annotate +20+30 '(c) Quorvex sample' -quality 90 $WORK/*.jpg"
QV_OUT[mark]='marked_*.jpg' GM_OUT[mark]='*.jpg' IM_OUT[mark]='*.jpg'

qv_command() { # program, job (the CommandLine goes in single quotes: it holds double ones)
    printf "%s --console '/folder:%s %s /exit'" "$1" "$WORK_SYS" "${QV[$2]}"
}

# One checked run first: every tool must really write one result per photo (and, for the fit, within
# the box). Its peak resident size (the largest of its processes, /usr/bin/time %M) goes to rss.txt.
check() {
    local name=$1 cmd=$2 pattern=$3 job=$4
    rm -rf "$WORK"; cp -r "$TMP/src" "$WORK"
    /usr/bin/time -f %M -o "$TMP/rss" bash -c "$cmd" >/dev/null 2>"$TMP/err" ||
        { echo "bench: $name failed:" >&2; cat "$TMP/err" >&2; exit 1; }
    printf '%s\t%s\t%s\n' "$job" "$name" "$(tail -1 "$TMP/rss")" >>"$TMP/rss.txt"
    local n=0
    for out in $WORK/$pattern; do
        [ -e "$out" ] || continue
        if [ "$job" = fit ]; then
            read -r w h < <(gm identify -format '%w %h' "$out")
            if [ "$w" -gt 800 ] || [ "$h" -gt 600 ]; then
                echo "bench: $name left $out at ${w}x${h}" >&2; exit 1
            fi
        fi
        n=$((n + 1))
    done
    [ "$n" -eq "$COUNT" ] || { echo "bench: $name wrote $n of $COUNT results" >&2; exit 1; }
    # shellcheck disable=SC2086
    echo "bench: $job, $name: output $(cat $WORK/$pattern | wc -c) bytes" >&2
}

# The table: mean wall time, CPU use and quorvex's time over each tool's, one block per job.
table() {
    python3 - "$TMP" "$@" <<'PY'
import json, sys
folder, jobs = sys.argv[1], sys.argv[2:]
print(f"{'job':<8}{'tool':<22}{'mean s':>8}{'± s':>7}{'CPU':>7}{'quorvex/tool':>14}")
for job in jobs:
    results = json.load(open(f"{folder}/{job}.json"))["results"]
    base = next(r for r in results if r["command"] == "quorvex")["mean"]
    for r in results:
        # CPU: processor time (user + system, all threads) per second of wall time.
        cpu = (r["user"] + r["system"]) / r["mean"]
        print(f"{job:<8}{r['command']:<22}{r['mean']:>8.2f}{r['stddev'] or 0:>7.2f}{cpu:>7.1f}"
              f"{base / r['mean']:>14.2f}")
PY
}

PIN=()
[ -n "${BENCH_CPUS:-}" ] && PIN=(taskset -c "$BENCH_CPUS")
echo "bench: $COUNT photos, $(du -sh "$TMP/src" | cut -f1), $("${PIN[@]}" nproc) CPUs, $RUNS runs each," \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2
for job in $JOBS; do
    args=()
    check quorvex "$(qv_command "$QUORVEX" "$job")" "${QV_OUT[$job]}" "$job"
    args+=(-n quorvex "$(qv_command "$QUORVEX" "$job")")
    if [ -n "$QUORVEX_BEFORE" ]; then
        check "quorvex before" "$(qv_command "$QUORVEX_BEFORE" "$job")" "${QV_OUT[$job]}" "$job"
        args+=(-n "quorvex before" "$(qv_command "$QUORVEX_BEFORE" "$job")")
    fi
    if [ -n "${VIPS[$job]}" ]; then
        check vips "${VIPS[$job]}" "${VIPS_OUT[$job]}" "$job"
        args+=(-n vips "${VIPS[$job]}")
    fi
    check "gm mogrify" "${GM[$job]}" "${GM_OUT[$job]}" "$job"
    check "ImageMagick mogrify" "${IM[$job]}" "${IM_OUT[$job]}" "$job"
    args+=(-n "gm mogrify" "${GM[$job]}" -n "ImageMagick mogrify" "${IM[$job]}")
    "${PIN[@]}" hyperfine --warmup "$WARMUP" --runs "$RUNS" --style basic --export-json "$TMP/$job.json" \
        --prepare "rm -rf '$WORK'; cp -r '$TMP/src' '$WORK'" "${args[@]}" >&2
    table "$job" >&2 # each job's figures as soon as they exist
done
# shellcheck disable=SC2086
table $JOBS
# Peak resident size of each tool's checked run, and quorvex's over each other tool's.
python3 - "$TMP/rss.txt" <<'PY'
import sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1])]
print(f"{'job':<8}{'tool':<22}{'peak RSS MB':>12}{'quorvex/tool':>14}")
for job, tool, kb in rows:
    base = next(int(k) for j, t, k in rows if j == job and t == "quorvex")
    print(f"{job:<8}{tool:<22}{int(kb) / 1024:>12.1f}{base / int(kb):>14.2f}")
PY

