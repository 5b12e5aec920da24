#!/usr/bin/env bash
# Makes the disk images that Selkin's tests read and change, each with a real partitioning tool (sfdisk),
# and beside each image sfdisk's own dump of what it wrote.
set -euo pipefail
out=${1:?usage: make-images.sh <folder>}
mkdir -p "$out"
cd "$out"

SIZE_MIB=8
EFI=C12A7328-F81F-11D2-BA4B-00A0C93EC93B
DATA=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
RECOVERY=DE94BBA4-06D1-4D40-A16A-BFD50179D6AC

make() {
    local name=$1 label=$2
    rm -f "$name.img" "$name.dump"
    truncate -s "${SIZE_MIB}M" "$name.img"
    # The partition lines come on standard input.
    { echo "label: $label"; [ "$label" = dos ] && echo "label-id: 0x5e1c1e00"; cat; } |
        sfdisk --quiet --no-reread --no-tell-kernel "$name.img" >/dev/null
    sfdisk --dump "$name.img" >"$name.dump"
}

make mbr_basic dos <<L
start=2048, size=4096, type=7, bootable
start=6144, size=4096, type=27
L
make mbr_two_hidden dos <<L
start=2048, size=2048, type=7
start=4096, size=2048, type=27
start=6144, size=2048, type=27
L
make mbr_extended dos <<L
start=2048, size=4096, type=5
start=6144, size=2048, type=27
start=8192, size=2048, type=7
start=4096, size=1024, type=7
L
make mbr_gap dos <<L
mbr_gap.img1 : start=2048, size=2048, type=7
mbr_gap.img3 : start=6144, size=2048, type=27
L
make mbr_gap_extended dos <<L
mbr_gap_extended.img2 : start=2048, size=2048, type=5
mbr_gap_extended.img3 : start=4096, size=2048, type=7
mbr_gap_extended.img4 : start=8192, size=2048, type=27
L
make mbr_only_hidden dos <<L
start=2048, size=4096, type=27
L
make mbr_no_hidden dos <<L
start=2048, size=4096, type=7
start=6144, size=4096, type=c
L
make gpt_basic gpt <<L
start=2048, size=2048, type=$EFI
start=4096, size=6144, type=$DATA
start=10240, size=4096, type=$RECOVERY
L
make gpt_two_recovery gpt <<L
start=2048, size=2048, type=$DATA
start=4096, size=2048, type=$RECOVERY
start=6144, size=2048, type=$DATA
start=8192, size=2048, type=$RECOVERY
L
make gpt_only_recovery gpt <<L
start=2048, size=4096, type=$RECOVERY
L
