#!/usr/bin/env bash
# Harlune on a full disk, for real: a small tmpfs that this script mounts (Wine sees it under Z:) is filled
# so that each write runs out of room in turn: the piece, its info file, the hash file, the merge's work
# file and its progress file. Each case must end with its own code and leave no file that looks like
# success. The mount is removed on every exit; where the machine cannot mount, the test is skipped (77).
# Usage: fulldisk.sh <Harlune.exe> <runexit.exe> <work folder>   (the caller's Wine environment is used)
set -euo pipefail
harlune=$1
runexit=$2
work=$3
mnt=$work/mnt

unmount() { if mountpoint -q "$mnt" 2>/dev/null; then umount "$mnt" || umount -l "$mnt"; fi; }
cleanup() { unmount; rm -rf "$work"; }
unmount  # a run that was killed may have left its mount
rm -rf "$work"
mkdir -p "$mnt"
trap cleanup EXIT
if ! mount -t tmpfs -o size=2M,mode=0777 harlune-fulldisk "$mnt" 2>"$work/mount.err"; then
    echo "SKIPPED: cannot mount a small file system here: $(cat "$work/mount.err")"
    exit 77
fi
. "$(dirname "${BASH_SOURCE[0]}")/harlune-run.sh"

# leave <pages>: fills the small disk until only that many 4 KiB pages are free.
leave() {
    rm -f "$mnt/filler"
    local free
    free=$(stat -f -c %a "$mnt")
    [ "$free" -gt "$1" ] || { fail "the small disk has only $free pages"; return; }
    fallocate -l $(((free - $1) * 4096)) "$mnt/filler"
    [ "$(stat -f -c %a "$mnt")" = "$1" ] || fail "could not leave exactly $1 free pages"
}
fresh() { rm -rf "${mnt:?}"/*; mkdir -p "$mnt/out" "$mnt/merged"; }
files() { (cd "$1" && ls -A | tr '\n' ' '); }
expect_files() { [ "$(files "$1")" = "$2" ] || fail "$1 holds '$(files "$1")', expected '$2'"; }

# A one-piece image of 25 pages on the large disk; its piece is copied there for the merge cases.
image=$work/install.wim
head -c 100000 /dev/urandom >"$image"
split=(/Split "/WimFile:$(winpath "$image")" "/SplitDir:$(winpath "$mnt/out")" /index:all
    "/HashFile:$(winpath "$mnt/out/install.sha")")

echo "== enough room: the control case"
fresh
run 0 "${split[@]}"
expect_files "$mnt/out" "install.sha install.tzr install.tzr.inf "
mkdir -p "$work/pieces"
cp "$mnt/out/install.tzr" "$mnt/out/install.tzr.inf" "$mnt/out/install.sha" "$work/pieces/"
piece=$(winpath "$work/pieces/install.tzr")
run 1 /Merge "/SplitFile:$piece" "/WimDir:$(winpath "$mnt/merged")"
cmp -s "$image" "$mnt/merged/install.wim" || fail "the rebuilt image differs"

echo "== the piece does not fit: write failure"
fresh
leave 10
run 905 "${split[@]}"
expect_files "$mnt/out" "install.tzr "

echo "== the info file does not fit: no info file"
fresh
leave 25
run 906 "${split[@]}"
expect_files "$mnt/out" "install.tzr "
echo "   a check of that piece finds no info file"
rm -f "$mnt/filler"
run 11 /Check "/SplitFile:$(winpath "$mnt/out/install.tzr")" "/HashFile:$(winpath "$work/pieces/install.sha")"

echo "== the hash file does not fit: no hash file"
fresh
leave 26
run 907 "${split[@]}"
expect_files "$mnt/out" "install.tzr install.tzr.inf "

echo "== the merge's work file does not fit"
fresh
leave 10
run 908 /Merge "/SplitFile:$piece" "/WimDir:$(winpath "$mnt/merged")"
for f in install.tmp.inf install.wim; do [ ! -e "$mnt/merged/$f" ] || fail "$f was left"; done

echo "== the merge's progress file does not fit: no progress file"
fresh
leave 25
run 906 /Merge "/SplitFile:$piece" "/WimDir:$(winpath "$mnt/merged")"
expect_files "$mnt/merged" "install.tmp "

finish "every full-disk case ended with its own code"
