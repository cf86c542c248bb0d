#!/usr/bin/env bash
# Parallel batch benchmark: the resize batch of run.sh (fit into 800x600, JPEG quality 75) over a larger
# list (the camera photos copied REPEAT times), with quorvex --jobs 1, --jobs N for several N, and
# --shard K/4 as four processes started at once; every run writes into its own --out-dir.
#   bench/batch/parallel.sh [runs] [repeat]     (default 3 timed runs after one warm-up; repeat 8)
# Environment as run.sh: QV_BUILD, QUORVEX, QV_SHARED_DIR; JOBS (default "4 8 16").
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
RUNS=${1:-3}
REPEAT=${2:-8}
BUILD=${QV_BUILD:-$ROOT/build}
SHARED=${QV_SHARED_DIR:-$ROOT/../shared}
QUORVEX=${QUORVEX:-$BUILD/bin/quorvex}
JOBS=${JOBS:-4 8 16}

command -v hyperfine >/dev/null || { echo "bench: needs hyperfine (apt-get install hyperfine)" >&2; exit 1; }
[ -x "$QUORVEX" ] || { echo "bench: no $QUORVEX; build first" >&2; exit 1; }

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir "$TMP/src"
n=0
for f in "$SHARED"/photos/*.jpg; do
    case "$(basename "$f")" in example-candidate.jpg | seeding-*) continue ;; esac
    for r in $(seq 1 "$REPEAT"); do
        cp "$f" "$TMP/src/$r-$(basename "$f")"
        n=$((n + 1))
    done
done
[ "$n" -gt 0 ] || { echo "bench: no photos in $SHARED/photos" >&2; exit 1; }
SRC_SYS=$(printf '%s' "$TMP/src" | tr '/' '\\')
CL="/folder:$SRC_SYS /fx.ResizeAspect 800, 600 /fx.SaveJPGLumFactor = 75 /fx.SaveJPGChromFactor = 75 /fx.SaveFile /exit"
printf '%s' "$CL" >"$TMP/commandline"

args=(-n "jobs 1" "$QUORVEX --out-dir '$TMP/out' \"\$(cat '$TMP/commandline')\"")
for j in $JOBS; do
    args+=(-n "jobs $j" "$QUORVEX --jobs $j --out-dir '$TMP/out' \"\$(cat '$TMP/commandline')\"")
done
# Several processes on one machine: GraphicsMagick on one thread each, as --jobs does for its workers.
SHARDS="for k in 1 2 3 4; do OMP_NUM_THREADS=1 $QUORVEX --shard \$k/4 --out-dir '$TMP/out' \"\$(cat '$TMP/commandline')\" & done; wait"
args+=(-n "shard K/4, 4 processes" "$SHARDS")
if command -v parallel >/dev/null; then
    # The scale-out recipe, here on the local machine (--sshlogin : is this computer).
    # The CommandLine goes through the shell parallel starts, hence the extra single quotes.
    args+=(-n "GNU parallel --sshlogin : 4 shards" "OMP_NUM_THREADS=1 parallel --sshlogin : -j 4 $QUORVEX --shard {}/4 --out-dir '$TMP/out' \"'\$(cat '$TMP/commandline')'\" ::: 1 2 3 4")
fi

echo "bench: $n photos, $(du -sh "$TMP/src" | cut -f1), $(nproc) CPUs, $RUNS runs each" >&2
hyperfine --warmup 1 --runs "$RUNS" --style basic --export-json "$TMP/result.json" \
    --prepare "rm -rf '$TMP/out'" "${args[@]}" >&2
count=$(find "$TMP/out" -name '*.jpg' | wc -l)
[ "$count" -eq "$n" ] || { echo "bench: the last run wrote $count of $n photos" >&2; exit 1; }

python3 - "$TMP/result.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
base = results[0]["mean"]
print(f"{'run':<36}{'mean s':>9}{'± s':>8}{'speed-up':>10}")
for r in results:
    print(f"{r['command']:<36}{r['mean']:>9.2f}{r['stddev'] or 0:>8.2f}{base / r['mean']:>10.2f}")
PY
