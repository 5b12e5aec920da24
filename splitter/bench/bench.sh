#!/usr/bin/env bash
# Benchmark of Harlune (not a test). Uses the programs of build/x86_64 under a throw-away Wine prefix:
# makes an image of three pieces (5 GiB of random data), then, alternating, in RUNS rounds (default 3):
#   - hashes the whole image with the same CryptoAPI service (hashbench) and splits its middle piece, as
#     the wizard does once per piece: split / hash must stay within 1.15;
#   - copies piece 2 and hashes it (hashbench), and merges piece 2 after piece 1: merge / (copy + hash)
#     must stay within 1.3;
# and prints the medians, their ratios and the peak working sets (limit 64 MiB).
# Usage: splitter/bench/bench.sh [work folder, default build/bench-harlune]
# (HARLUNE_BUILD names another x86_64 build tree.)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${HARLUNE_BUILD:-$root/build/x86_64}/splitter
work=${1:-$root/build/bench-harlune}
runs=${RUNS:-3}
GiB=1073741824

for f in Harlune.exe bench/hashbench.exe bench/peakmem.exe; do
    if [ ! -f "$build/$f" ]; then
        echo "missing $build/$f: build first (bash scripts/build.sh)"
        exit 1
    fi
done
mkdir -p "$work"
avail=$(df -B1 --output=avail "$work" | tail -n1)
if [ "$avail" -lt $((18 * GiB)) ]; then
    echo "not enough disk space in $work: $((avail / GiB)) GiB free, the benchmark needs 18 GiB"
    exit 1
fi

. "$root/scripts/wine-env.sh"
trap 'wine_env_stop; rm -rf "$work"' EXIT
wine_env_start
WINE=/usr/lib/wine/wine64

winpath() { local p=${1//\//\\}; echo "Z:$p"; }
# timed <program> <args...>: prints "exit N seconds S peak_mib M" of the program.
timed() { "$WINE" "$build/bench/peakmem.exe" "$@" | tr -d '\r' | grep '^exit '; }
field() { echo "$1" | awk -v k="$2" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
maxof() { printf '%s\n' "$@" | sort -g | tail -n1; }
expect_exit() {
    if [ "$(field "$1" exit)" != "$2" ]; then
        echo "unexpected result: $1 (expected exit $2)"
        exit 1
    fi
}

image=$work/install.wim
echo "making a 5 GiB image of random data (three pieces: 2 GiB, 2 GiB, 1 GiB) in $work"
head -c $((5 * GiB)) /dev/urandom >"$image"
mkdir -p "$work/pieces" "$work/split" "$work/merge"
h=$(timed "$build/Harlune.exe" /Split "/WimFile:$(winpath "$image")" "/SplitDir:$(winpath "$work/pieces")" /index:all)
expect_exit "$h" 0
piece1=$(winpath "$work/pieces/install.tzr")
piece2=$(winpath "$work/pieces/install.002")

hash_s=() split_s=() split_mib=() copy_s=() piecehash_s=() base_s=() merge_s=() merge_mib=()
for round in $(seq 1 "$runs"); do
    r=$(timed "$build/bench/hashbench.exe" hash "$(winpath "$image")")
    expect_exit "$r" 0
    hash_s+=("$(field "$r" seconds)")
    r=$(timed "$build/Harlune.exe" /Split "/WimFile:$(winpath "$image")" "/SplitDir:$(winpath "$work/split")" /index:2)
    expect_exit "$r" 0
    split_s+=("$(field "$r" seconds)")
    split_mib+=("$(field "$r" peak_mib)")
    rm -f "$work/split/"*

    r=$(timed "$build/bench/hashbench.exe" copy "$piece2" "$(winpath "$work/copy.bin")")
    expect_exit "$r" 0
    c=$(field "$r" seconds)
    rm -f "$work/copy.bin"
    r=$(timed "$build/bench/hashbench.exe" hash "$piece2")
    expect_exit "$r" 0
    p=$(field "$r" seconds)
    copy_s+=("$c")
    piecehash_s+=("$p")
    base_s+=("$(awk -v a="$c" -v b="$p" 'BEGIN { print a + b }')")
    rm -f "$work/merge/"*
    r=$(timed "$build/Harlune.exe" /Merge "/SplitFile:$piece1" "/WimDir:$(winpath "$work/merge")")
    expect_exit "$r" 0
    r=$(timed "$build/Harlune.exe" /Merge "/SplitFile:$piece2" "/WimDir:$(winpath "$work/merge")")
    expect_exit "$r" 0
    merge_s+=("$(field "$r" seconds)")
    merge_mib+=("$(field "$r" peak_mib)")
    echo "round $round: hash image ${hash_s[-1]} s, split piece 2 ${split_s[-1]} s;" \
        "copy piece ${c} s + hash piece ${p} s, merge piece 2 ${merge_s[-1]} s"
done

mh=$(median "${hash_s[@]}")
ms=$(median "${split_s[@]}")
mb=$(median "${base_s[@]}")
mm=$(median "${merge_s[@]}")
printf '\nmedians of %d rounds (warm page cache)\n' "$runs"
printf 'split of the middle piece: %.2f s; hashing the image once: %.2f s; ratio %.3f (limit 1.15)\n' \
    "$ms" "$mh" "$(awk -v a="$ms" -v b="$mh" 'BEGIN { print a / b }')"
printf 'merge of piece 2: %.2f s; copying plus hashing the piece: %.2f s (copy %.2f, hash %.2f); ratio %.3f (limit 1.3)\n' \
    "$mm" "$mb" "$(median "${copy_s[@]}")" "$(median "${piecehash_s[@]}")" "$(awk -v a="$mm" -v b="$mb" 'BEGIN { print a / b }')"
printf 'peak working set: split %.1f MiB, merge %.1f MiB (limit 64 MiB)\n' \
    "$(maxof "${split_mib[@]}")" "$(maxof "${merge_mib[@]}")"
