#!/usr/bin/env bash
# Benchmark of the make step (not a test). Lays out the demo's wizard with an image of 4352 MiB (three
# pieces: 2 GiB, 2 GiB and 256 MiB, on two DVD1 discs) and a burning-engine stand-in that ends at once, then,
# alternating, in RUNS rounds (default 3) after a warm-up round that is not counted:
#   - drives Brenlow.exe through every page and takes the time from Next on the first make page to the
#     finish page: the splitter's runs plus everything the wizard does around them (planning, job files,
#     progress dialog, engine start and its polling once a second, records), less the driver's screenshots;
#   - runs the same splitter command lines alone, one after the other, each timed inside Wine;
# and prints both medians and the overhead, which must stay within 5 %.
# Usage: wizard/bench/making-bench.sh [work folder, default build/bench-making]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BENCH_BUILD:-$root/build/x86_64}
work=${1:-$root/build/bench-making}
runs=${RUNS:-3}
mib=4352
GiB=1073741824

for f in wizard/Brenlow.exe splitter/Harlune.exe splitter/bench/peakmem.exe wizard/tests/wizard_drive.exe \
         standins/standin_burnengine.exe; do
    [ -f "$build/$f" ] || { echo "missing $build/$f: build first (bash scripts/build.sh)"; exit 1; }
done
mkdir -p "$work"
avail=$(df -B1 --output=avail "$work" | tail -n1)
if [ "$avail" -lt $((12 * GiB)) ]; then
    echo "not enough disk space in $work: $((avail / GiB)) GiB free, the benchmark needs 12 GiB"
    exit 1
fi

. "$root/scripts/wine-env.sh"
trap 'rm -f "${WINEPREFIX:-/nonexistent}/dosdevices/r:"; wine_env_stop; rm -rf "$work"' EXIT
wine_env_start
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

. "$root/demo/wizard-layout.sh"
tasks=image copy_discs=0 wizard_layout >/dev/null

# The splitter's runs as the wizard gives them: disc 1 holds pieces 1 and 2 (the hash file with the first),
# disc 2 piece 3; pieces go to the temporary folder, the log under the common application-data folder.
alone=$work/alone
mkdir -p "$alone"
wim='"R:\Recovery\recovery.wim"'
dir="\"$(winpath "$alone")\""
hash="\"$(winpath "$alone")\\recovery.hash\""
log='"C:\ProgramData\Orvelle\Zarvik\Brenlow\Harlune.log"'
split_runs=(
    "/Split /WimFile:$wim /SplitDir:$dir /index:1 /HashFile:$hash /log:$log"
    "/Split /WimFile:$wim /SplitDir:$dir /index:2 /log:$log"
    "/Split /WimFile:$wim /SplitDir:$dir /index:3 /log:$log"
)

wizard_s=() alone_s=()
# Round 0 warms Wine's prefix and the file cache and is not counted.
for round in $(seq 0 "$runs"); do
    rm -rf "$part/Flags" "$work/tmp" && mkdir -p "$work/tmp"
    out=$("$WINE64" "$build/wizard/tests/wizard_drive.exe" --program "$(winpath "$work/Brenlow/Brenlow.exe")" \
        --tmp "$(winpath "$work/tmp")" | tr -d '\r')
    if ! echo "$out" | grep -q '^exit code 0$'; then
        echo "the wizard did not make the discs:"
        echo "$out"
        exit 1
    fi
    w=$(echo "$out" | sed -n 's/^making-seconds //p')

    total=0
    for args in "${split_runs[@]}"; do
        # peakmem starts the program with CreateProcess, as the wizard does, and times it to its end.
        r=$(eval "\"$WINE64\" \"$build/splitter/bench/peakmem.exe\" \"$build/splitter/Harlune.exe\" $args" |
            tr -d '\r' | grep '^exit ')
        [ "$(echo "$r" | awk '{ print $2 }')" = 0 ] || { echo "splitter run failed: $r"; exit 1; }
        total=$(awk -v a="$total" -v b="$(echo "$r" | awk '{ print $4 }')" 'BEGIN { print a + b }')
    done
    rm -f "$alone"/*
    if [ "$round" = 0 ]; then
        echo "warm-up round: wizard ${w} s, splitter runs alone ${total} s (not counted)"
        continue
    fi
    wizard_s+=("$w")
    alone_s+=("$total")
    echo "round $round: wizard ${w} s, splitter runs alone ${total} s"
done

w=$(median "${wizard_s[@]}")
a=$(median "${alone_s[@]}")
overhead=$(awk -v w="$w" -v a="$a" 'BEGIN { printf "%.1f", (w - a) / a * 100 }')
echo "median: wizard $w s, splitter runs alone $a s, the wizard adds $overhead % (limit 5 %)"
awk -v o="$overhead" 'BEGIN { exit !(o <= 5) }'
