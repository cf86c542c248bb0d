#!/bin/sh
# Runs the same work in qvbs, python3 and lua5.4 (and in wine's cscript.exe when wine is present),
# prints the mean times and the ratios qvbs/python3 and qvbs/lua5.4.
# Usage: bench/vbscript/run.sh [path/to/qvbs]   (default: build-release/bin/qvbs; build it Release)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
qvbs=${1:-$here/../../build-release/bin/qvbs}
[ -x "$qvbs" ] || { echo "qvbs not found at $qvbs (pass its path)" >&2; exit 2; }

need() { # command package
    command -v "$1" >/dev/null 2>&1 && return 0
    sudo=; [ "$(id -u)" = 0 ] || sudo=sudo
    $sudo apt-get install -y "$2" >/dev/null
}
need python3 python3
# The system's own interpreter, not whatever python3 comes first on the PATH (a pyenv shim, a venv).
py=${PYTHON:-/usr/bin/python3}
need lua5.4 lua5.4
need hyperfine hyperfine

runs=${RUNS:-5}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$here"
cscript=
if command -v wine >/dev/null 2>&1; then cscript="WINEDEBUG=-all wine cscript.exe //nologo"; fi

for b in arith strings calls arrays dictionary regexp report; do
    # Every program must print the same result. An item without a Lua version (report) runs
    # against python3 only.
    want=$("$qvbs" "$b.vbs")
    others="$py $b.py"
    [ -f "$b.lua" ] && others="$others|lua5.4 $b.lua"
    set -- "$qvbs $b.vbs"
    IFS='|'
    for other in $others; do
        unset IFS
        got=$($other | tr '\t' ' ')
        [ "$got" = "$want" ] || { echo "$b: '$other' printed '$got', qvbs '$want'" >&2; exit 1; }
        set -- "$@" "$other"
        IFS='|'
    done
    unset IFS
    if [ -n "$cscript" ]; then
        got=$(timeout 10 sh -c "$cscript $b.vbs" 2>/dev/null | tr -d '\r' || true)
        if [ "$got" = "$want" ]; then set -- "$@" "$cscript $b.vbs"; else echo "$b: cscript.exe did not print the result within 10 s; left out" >&2; fi
    fi
    hyperfine -w 1 -r "$runs" --export-json "$tmp/$b.json" "$@" >/dev/null
done

python3 - "$tmp" <<'PY'
import json, statistics, sys, os
d = sys.argv[1]
rows, lua_ratios = [], []
print("%-11s %9s %9s %9s %9s %9s %9s" % ("item", "qvbs s", "python3 s", "lua5.4 s", "cscript s", "qvbs/py", "qvbs/lua"))
for b in ["arith", "strings", "calls", "arrays", "dictionary", "regexp", "report"]:
    res = json.load(open(os.path.join(d, b + ".json")))["results"]
    t = {("lua" if "lua5.4" in r["command"] else "cscript" if "cscript" in r["command"] else
          "py" if r["command"].endswith(".py") else "qvbs"): r["mean"] for r in res}
    cs = "%9.3f" % t["cscript"] if "cscript" in t else "%9s" % "-"
    lua = "%9.3f" % t["lua"] if "lua" in t else "%9s" % "-"
    per_lua = "%9.2f" % (t["qvbs"] / t["lua"]) if "lua" in t else "%9s" % "-"
    if "lua" in t:
        lua_ratios.append(t["qvbs"] / t["lua"])
    print("%-11s %9.3f %9.3f %s %s %9.2f %s" % (b, t["qvbs"], t["py"], lua, cs, t["qvbs"] / t["py"], per_lua))
print("median qvbs/lua5.4: %.2f" % statistics.median(lua_ratios))
PY
