#!/usr/bin/env bash
# Benchmark of the burn file list (not a test). Uses the programs of build/x86_64 under a throw-away Wine
# prefix: makes a data folder of 50,000 files in 2,000 folders and a 500-line exclusion list, then, in RUNS
# rounds (default 5, at least 3), alternately walks the tree with FindFirstFileW/FindNextFileW alone and
# writes the file list of a files disc of it. Prints both medians, their ratio (limit 1.5) and the list
# writer's peak working set (limit 32 MiB).
# Usage: wizard/makedisc/bench/bench.sh [work folder, default build/bench-joblist]
# (JOBLIST_BUILD names another x86_64 build tree.)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build=${JOBLIST_BUILD:-$root/build/x86_64}
bench=$build/wizard/makedisc/bench/joblist_bench.exe
peakmem=$build/splitter/bench/peakmem.exe
work=${1:-$root/build/bench-joblist}
runs=${RUNS:-5}
[ "$runs" -ge 3 ] || runs=3

for f in "$bench" "$peakmem"; do
    if [ ! -f "$f" ]; then
        echo "missing $f: build first (bash scripts/build.sh)"
        exit 1
    fi
done

. "$root/scripts/wine-env.sh"
trap 'wine_env_stop; rm -rf "$work"' EXIT
wine_env_start
WINE=/usr/lib/wine/wine64
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

echo "making 50,000 files in 2,000 folders and a 500-line exclusion list in $work"
rm -rf "$work"
mkdir -p "$work"
python3 - "$work" "$(winpath "$work/data")" <<'PY'
import os, sys
work, windata = sys.argv[1], sys.argv[2]
data = os.path.join(work, "data")
lines = []
for top in range(40):
    for sub in range(50):
        folder = os.path.join(data, "group%02d" % top, "folder%02d" % sub)
        os.makedirs(folder)
        for f in range(25):
            with open(os.path.join(folder, "file%02d.dat" % f), "wb") as out:
                out.write(b"x" * ((top * 50 + sub + f) % 700))
# 480 files of the tree and 20 paths that are not there, in another case than on disk.
for n in range(480):
    top, sub, f = n % 40, n // 40, (n * 3) % 25
    lines.append("%s\\GROUP%02d\\Folder%02d\\FILE%02d.DAT" % (windata, top, sub, f))
for n in range(20):
    lines.append("%s\\group%02d\\absent%02d.dat" % (windata, n, n))
with open(os.path.join(work, "exclusion.ini"), "wb") as out:
    out.write(b"\xff\xfe" + ("\r\n".join(lines) + "\r\n").encode("utf-16-le"))
PY

field() { echo "$1" | awk -v k="$2" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
maxof() { printf '%s\n' "$@" | sort -g | tail -n1; }
run() { "$WINE" "$peakmem" "$bench" "$@" | tr -d '\r'; }

data=$(winpath "$work/data")
walk_s=() walk_mib=() list_s=() list_mib=()
for round in $(seq 1 "$runs"); do
    w=$(run walk "$data")
    l=$(run list "$data" "$(winpath "$work/exclusion.ini")" "$(winpath "$work/list.txt")")
    if [ "$(field "$(echo "$l" | grep '^exit')" exit)" != 0 ] || [ "$(field "$(echo "$w" | grep '^exit')" exit)" != 0 ]; then
        echo "a run failed: walk: $w / list: $l"
        exit 1
    fi
    walk_s+=("$(field "$(echo "$w" | grep '^seconds')" seconds)")
    list_s+=("$(field "$(echo "$l" | grep '^seconds')" seconds)")
    walk_mib+=("$(field "$(echo "$w" | grep '^exit')" peak_mib)")
    list_mib+=("$(field "$(echo "$l" | grep '^exit')" peak_mib)")
    echo "round $round: walk $(echo "$w" | grep '^seconds') peak_mib ${walk_mib[-1]} /" \
        "list $(echo "$l" | grep '^seconds') peak_mib ${list_mib[-1]}"
done

walk=$(median "${walk_s[@]}")
list=$(median "${list_s[@]}")
peak=$(maxof "${list_mib[@]}")
walk_peak=$(maxof "${walk_mib[@]}")
ratio=$(awk -v a="$list" -v b="$walk" 'BEGIN { printf "%.2f", a / b }')
echo "median walk ${walk} s, median list ${list} s, ratio ${ratio} (limit 1.5), list peak ${peak} MiB (limit 32; the bare walk's process ${walk_peak} MiB)"
awk -v r="$ratio" -v p="$peak" 'BEGIN { exit !(r <= 1.5 && p < 32) }' || { echo "OVER THE LIMIT"; exit 1; }
