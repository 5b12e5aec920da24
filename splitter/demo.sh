#!/usr/bin/env bash
# Demo of Harlune: makes a multi-GiB sample image (sparse, with distinct data at every piece), splits it
# one piece per run as the wizard does, checks every piece, merges the pieces back and compares the result
# with the image, printing each step. Uses build/x86_64 under Wine.
#   Run:    bash splitter/demo.sh [folder]   (default build/demo/harlune; starts its own Wine prefix
#           unless WINEPREFIX is already set)
#   Source: . splitter/demo.sh; harlune_demo [folder]   (inside a Wine environment that is already up)
# HARLUNE_DEMO_MIB sets the image size (default 2304 MiB: two pieces of 2 GiB and 256 MiB; 4352 gives three).

harlune_demo() (
    set -euo pipefail
    local root folder build wine mib image size pieces i code
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    folder=${1:-$root/build/demo/harlune}
    build=${HARLUNE_BUILD:-$root/build/x86_64}
    wine=/usr/lib/wine/wine64
    mib=${HARLUNE_DEMO_MIB:-2304}
    for f in splitter/Harlune.exe testsupport/runexit.exe; do
        if [ ! -f "$build/$f" ]; then
            echo "missing $build/$f: build first (bash scripts/build.sh)"
            return 1
        fi
    done
    winpath() { local p=${1//\//\\}; echo "Z:$p"; }
    . "$root/splitter/exit-meaning.sh"
    # harlune <args...>: runs Harlune.exe, prints the command and its exit code with its meaning, sets $code.
    harlune() {
        echo "  Harlune.exe $*"
        code=$("$wine" "$build/testsupport/runexit.exe" -- "$build/splitter/Harlune.exe" "$@" | tr -d '\r' |
            sed -n 's/^exit code \(-\{0,1\}[0-9]*\)$/\1/p')
        echo "    -> exit code ${code:-none}: $(harlune_exit_meaning "$1" "${code:-none}")"
    }
    expect() {
        if [ "$code" != "$1" ]; then
            echo "demo failed: expected exit code $1"
            return 1
        fi
    }

    rm -rf "$folder"
    mkdir -p "$folder/pieces" "$folder/merged"
    image=$folder/recovery.wim
    size=$((mib * 1048576))
    pieces=$(((size + 2147483647) / 2147483648))
    echo "== Harlune demo in $folder"
    echo "making a sparse sample image of $mib MiB ($size bytes, $pieces pieces of at most 2 GiB)"
    truncate -s "$size" "$image"
    for ((i = 0; i < pieces; i++)); do
        # 1 MiB of random data at the start of every piece and a marker on each side of its boundary.
        head -c 1048576 /dev/urandom | dd of="$image" bs=1M seek=$((i * 2048)) conv=notrunc status=none
        printf 'piece %d ends here' "$i" | dd of="$image" bs=1 seek=$(((i + 1) * 2147483648 - 18)) conv=notrunc \
            status=none 2>/dev/null || true
    done
    truncate -s "$size" "$image"
    echo "sha256sum of the image: $(sha256sum "$image" | cut -d' ' -f1)"

    echo "splitting, one run per piece as the wizard does (each run hashes the whole image):"
    for ((i = 1; i <= pieces; i++)); do
        if [ "$i" = 1 ]; then
            harlune /Split "/WimFile:$(winpath "$image")" "/SplitDir:$(winpath "$folder/pieces")" "/index:$i" \
                "/HashFile:$(winpath "$folder/pieces/recovery.sha")" "/log:$(winpath "$folder/Harlune.log")"
        else
            harlune /Split "/WimFile:$(winpath "$image")" "/SplitDir:$(winpath "$folder/pieces")" "/index:$i" \
                "/log:$(winpath "$folder/Harlune.log")"
        fi
        expect 0
    done
    echo "files made:"
    (cd "$folder/pieces" && ls -l | tail -n +2 | awk '{ printf "    %14s  %s\n", $5, $9 }')
    echo "hash file: $(head -c 64 "$folder/pieces/recovery.sha") (the whole image's SHA-256)"

    echo "checking every piece against its info file and the hash file (1 marks the last piece):"
    local names=(recovery.tzr)
    for ((i = 2; i <= pieces; i++)); do names+=("$(printf 'recovery.%03d' "$i")"); done
    for ((i = 1; i <= pieces; i++)); do
        harlune /Check "/SplitFile:$(winpath "$folder/pieces/${names[i - 1]}")" \
            "/HashFile:$(winpath "$folder/pieces/recovery.sha")" "/log:$(winpath "$folder/Harlune.log")"
        expect $([ "$i" = "$pieces" ] && echo 1 || echo 0)
    done

    echo "merging the pieces back in order (1 marks the rebuilt and verified image):"
    for ((i = 1; i <= pieces; i++)); do
        harlune /Merge "/SplitFile:$(winpath "$folder/pieces/${names[i - 1]}")" "/WimDir:$(winpath "$folder/merged")" \
            "/log:$(winpath "$folder/Harlune.log")"
        expect $([ "$i" = "$pieces" ] && echo 1 || echo 0)
    done
    echo "a piece merged out of order is refused:"
    harlune /Merge "/SplitFile:$(winpath "$folder/pieces/${names[pieces - 1]}")" "/WimDir:$(winpath "$folder/pieces")"
    expect 202

    if cmp -s "$image" "$folder/merged/recovery.wim"; then
        echo "the rebuilt image is identical to the original ($(stat -c %s "$folder/merged/recovery.wim") bytes)"
    else
        echo "demo failed: the rebuilt image differs"
        return 1
    fi
    echo "log of the runs: $folder/Harlune.log ($(wc -l <"$folder/Harlune.log") lines)"
    rm -f "$image" "$folder/merged/recovery.wim" "$folder/pieces/"recovery.[0-9t]*
    echo "== Harlune demo done (large files removed)"
)

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    if [ -z "${WINEPREFIX:-}" ]; then
        . "$(dirname "$0")/../scripts/wine-env.sh"
        trap wine_env_stop EXIT
        wine_env_start
    fi
    harlune_demo "$@"
fi
