#!/usr/bin/env bash
# Full-size split, check and merge under Wine: sparse images just over 2 GiB and just over 4 GiB (offsets
# past 32 bits) with marker bytes at the piece boundaries; every digest is compared with sha256sum.
# Usage: bigimage.sh <Harlune.exe> <runexit.exe> <work folder> [--over-4gib-only]
# (the caller's Wine environment is used; --over-4gib-only leaves out the image just over 2 GiB, for the
# 32-bit programs, which run several times slower under emulation)
set -euo pipefail
harlune=$1
runexit=$2
work=$3
only_over_4gib=${4:-}
P=2147483648

rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
. "$(dirname "${BASH_SOURCE[0]}")/harlune-run.sh"

marker() { printf '%s' "$2" | dd of="$1" bs=1 seek="$3" conv=notrunc status=none; }
inf_value() { grep -a "^$2=" "$1" | head -n1 | cut -d= -f2 | tr -d '\r'; }
sha() { sha256sum "$1" | cut -d' ' -f1; }

# check_piece <piece> <image sha> <pieces> <index> <expected size>
check_piece() {
    local piece=$1 size
    size=$(stat -c %s "$piece")
    [ "$size" = "$5" ] || fail "$piece has $size bytes, expected $5"
    [ "$(inf_value "$piece.inf" SplitDataHash)" = "$(sha "$piece")" ] || fail "$piece: SplitDataHash differs from sha256sum"
    [ "$(inf_value "$piece.inf" BaseWimHash)" = "$2" ] || fail "$piece: BaseWimHash differs from sha256sum of the image"
    [ "$(inf_value "$piece.inf" SplitNum)" = "$3" ] || fail "$piece: SplitNum"
    [ "$(inf_value "$piece.inf" Index)" = "$4" ] || fail "$piece: Index"
}

check_hash_file() {
    [ "$(stat -c %s "$1")" = 65 ] || fail "hash file size"
    [ "$(head -c 64 "$1")" = "$2" ] || fail "hash file differs from sha256sum of the image"
    [ "$(tail -c 1 "$1" | od -An -tx1 | tr -d ' ')" = 00 ] || fail "hash file does not end in a 0 byte"
}

if [ "$only_over_4gib" != --over-4gib-only ]; then
    echo "== 2 GiB + 1 byte: two pieces, the second of one byte"
    img=$work/a/install.wim
    mkdir -p "$work/a/out"
    truncate -s $((P + 1)) "$img"
    marker "$img" A 0
    marker "$img" B $((P - 1))
    marker "$img" C $P
    imgsha=$(sha "$img")
    run 0 /Split "/WimFile:$(winpath "$img")" "/SplitDir:$(winpath "$work/a/out")" /index:all \
        "/HashFile:$(winpath "$work/a/out/install.sha")"
    check_hash_file "$work/a/out/install.sha" "$imgsha"
    check_piece "$work/a/out/install.tzr" "$imgsha" 2 1 $P
    check_piece "$work/a/out/install.002" "$imgsha" 2 2 1
    [ "$(tail -c 1 "$work/a/out/install.tzr")" = B ] || fail "piece 1 does not end with the marker"
    [ "$(cat "$work/a/out/install.002")" = C ] || fail "piece 2 is not the marker"
    run 0 /Check "/SplitFile:$(winpath "$work/a/out/install.tzr")" "/HashFile:$(winpath "$work/a/out/install.sha")"
    run 1 /Check "/SplitFile:$(winpath "$work/a/out/install.002")" "/HashFile:$(winpath "$work/a/out/install.sha")"
    rm -rf "$work/a"
fi

echo "== 4 GiB + 4097 bytes: pieces 2 and 3 lie past 2^31 and 2^32"
img=$work/b/disk.img
mkdir -p "$work/b/out"
size=$((2 * P + 4097))
truncate -s $size "$img"
marker "$img" D $((P - 1))
marker "$img" E $P
marker "$img" F $((2 * P - 1))
marker "$img" G $((2 * P))
marker "$img" H $((size - 1))
imgsha=$(sha "$img")
run 0 /Split "/WimFile:$(winpath "$img")" "/SplitDir:$(winpath "$work/b/out")" /index:3-2 \
    "/HashFile:$(winpath "$work/b/out/disk.sha")"
[ ! -e "$work/b/out/disk.tzr" ] || fail "piece 1 was written"
check_hash_file "$work/b/out/disk.sha" "$imgsha"
check_piece "$work/b/out/disk.002" "$imgsha" 3 2 $P
check_piece "$work/b/out/disk.003" "$imgsha" 3 3 4097
[ "$(head -c 1 "$work/b/out/disk.002")$(tail -c 1 "$work/b/out/disk.002")" = EF ] || fail "piece 2 markers"
[ "$(head -c 1 "$work/b/out/disk.003")$(tail -c 1 "$work/b/out/disk.003")" = GH ] || fail "piece 3 markers"
run 0 /Check "/SplitFile:$(winpath "$work/b/out/disk.002")" "/HashFile:$(winpath "$work/b/out/disk.sha")"
run 1 /Check "/SplitFile:$(winpath "$work/b/out/disk.003")" "/HashFile:$(winpath "$work/b/out/disk.sha")"
run 100 /Split "/WimFile:$(winpath "$img")" "/SplitDir:$(winpath "$work/b/out")" /index:4
echo "== the same image: piece 1 too, then merged back from its three pieces"
run 0 /Split "/WimFile:$(winpath "$img")" "/SplitDir:$(winpath "$work/b/out")" /index:1
check_piece "$work/b/out/disk.tzr" "$imgsha" 3 1 $P
mkdir -p "$work/b/merged"
run 0 /Merge "/SplitFile:$(winpath "$work/b/out/disk.tzr")" "/WimDir:$(winpath "$work/b/merged")"
run 0 /Merge "/SplitFile:$(winpath "$work/b/out/disk.002")" "/WimDir:$(winpath "$work/b/merged")"
run 1 /Merge "/SplitFile:$(winpath "$work/b/out/disk.003")" "/WimDir:$(winpath "$work/b/merged")"
[ "$(stat -c %s "$work/b/merged/disk.wim")" = $size ] || fail "merged image size"
[ "$(sha "$work/b/merged/disk.wim")" = "$imgsha" ] || fail "merged image differs from sha256sum of the image"
rm -rf "$work/b"

finish "all full-size checks passed"
