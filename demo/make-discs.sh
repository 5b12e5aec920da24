#!/usr/bin/env bash
# Demo of the whole wizard: generates a sample recovery partition (a sparse image over 2 GiB with its
# information files, and a folder of tools), installs Brenlow with the stand-ins of the burning and backup
# products under Wine, drives Brenlow.exe as a user would through every page until every disc is made,
# then proves the "discs" the burning engine's stand-in wrote: the image merged back from them with
# Harlune.exe must equal the original byte for byte, and the tools disc must equal its folder less its
# exclusions. Ends non-zero on any difference.
#   bash demo/make-discs.sh [folder]   (default build/demo/wizard; starts its own Wine environment unless
#                                       WINEPREFIX is set)
# DEMO_IMAGE_MIB sets the image size (default 2304 MiB: two pieces, one per disc).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DEMO_BUILD:-$root/build/x86_64}
work=${1:-$root/build/demo/wizard}
mib=${DEMO_IMAGE_MIB:-2304}
. "$root/scripts/wine-env.sh"

for f in wizard/Brenlow.exe splitter/Harlune.exe standins/standin_program.exe standins/standin_burnengine.exe \
         standins/Quilif.dll standins/KVQCmnDlg.dll testsupport/runexit.exe wizard/tests/wizard_drive.exe; do
    [ -f "$build/$f" ] || { echo "missing $build/$f: run scripts/build.sh first" >&2; exit 1; }
done

own_env=0
cleanup() {
    if [ -n "${WINEPREFIX:-}" ]; then
        rm -f "$WINEPREFIX/dosdevices/r:"
        if [ "$own_env" = 0 ]; then
            "$WINE64" reg delete 'HKLM\SOFTWARE\Orvelle\Quillan' /f /reg:32 >/dev/null 2>&1 || true
            "$WINE64" reg delete 'HKLM\SOFTWARE\Orvelle\Zarvik' /f /reg:32 >/dev/null 2>&1 || true
            "$WINE64" reg delete 'HKLM\SOFTWARE\Orvelle\RZT_SELKIN' /f /reg:32 >/dev/null 2>&1 || true
        fi
    fi
    # The big files go; the screenshots, job-file copies and logs stay for a look.
    rm -f "$work/partition/Recovery/recovery.wim" "$work/merged/recovery.wim" "$work"/discs/*/recovery.[0-9t]*
    if [ "$own_env" = 1 ]; then wine_env_stop; fi
}
trap cleanup EXIT
if [ -z "${WINEPREFIX:-}" ]; then
    own_env=1
    wine_env_start
fi
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
. "$root/splitter/exit-meaning.sh"

. "$root/demo/wizard-layout.sh"
wizard_layout
# The recovery data is the user's: every file of it, as it was before the wizard ran.
data_sums() { (cd "$part" && find Recovery Tools Drivers -type f -print0 | sort -z | xargs -0 sha256sum); }
data_before=$(data_sums)

echo "== 3. Brenlow.exe /Tamsel, driven page by page"
"$WINE64" "$build/wizard/tests/wizard_drive.exe" --program "$(winpath "$work/Brenlow/Brenlow.exe")" \
    --tmp "$(winpath "$work/tmp")" | tr -d '\r' | sed 's/^/  /'
status=${PIPESTATUS[0]}
[ "$status" = 0 ] || { echo "demo failed: the wizard did not make every disc"; exit 1; }

echo "== 4. The discs"
failed=0
for d in "$work"/discs/disc*; do
    echo "  $(basename "$d"):"
    (cd "$d" && find . -type f -printf '%s %p\n' | sort -k2 | awk '{ printf "    %12s  %s\n", $1, substr($2, 3) }')
done
echo "  job files the engine was given: $(ls "$work/Quillan/"Quilcore.exe.*.info | wc -l) disc info files"

echo "== 5. The image merged back from the discs with Harlune.exe, one piece per run"
names=(recovery.tzr)
for ((i = 2; i <= pieces; i++)); do names+=("$(printf 'recovery.%03d' "$i")"); done
for ((i = 1; i <= pieces; i++)); do
    piece=$(ls "$work"/discs/disc*/"${names[i - 1]}" 2>/dev/null | head -n1 || true)
    [ -n "$piece" ] || { echo "  ${names[i - 1]} is on no disc"; failed=1; break; }
    echo "  Harlune.exe /Merge /SplitFile:${piece#$work/} /WimDir:merged"
    out=$("$WINE64" "$build/testsupport/runexit.exe" -- "$build/splitter/Harlune.exe" /Merge \
        "/SplitFile:$(winpath "$piece")" "/WimDir:$(winpath "$work/merged")" | tr -d '\r' | grep '^exit code')
    echo "    -> $out: $(harlune_exit_meaning /Merge "${out#exit code }")"
done
if [ "$failed" = 0 ] && cmp -s "$image" "$work/merged/recovery.wim"; then
    echo "  the merged image equals the original, byte for byte ($size bytes)"
else
    echo "  DIFFERENT: the merged image does not equal the original"
    failed=1
fi

echo "== 6. The tools disc against its folder, less the excluded pagefile.sys"
tools_disc=$(dirname "$(ls "$work"/discs/disc*/Setup.exe | head -n1)")
if diff -r --exclude=pagefile.sys "$part/Tools" "$tools_disc" >/dev/null && [ ! -e "$tools_disc/pagefile.sys" ]; then
    echo "  $(basename "$tools_disc") equals the Tools folder less its exclusion"
else
    echo "  DIFFERENT: the tools disc does not match its folder"
    failed=1
fi

echo "== 7. What the wizard left"
if [ "$(data_sums)" = "$data_before" ]; then
    echo "  the recovery data on the storage drive is byte for byte as it was ($(echo "$data_before" | wc -l) files)"
else
    echo "  CHANGED: the recovery data on the storage drive is not as it was"
    failed=1
fi
echo "  flag files on the storage drive: $(ls "$part/Flags" 2>/dev/null | tr '\n' ' ')"
grep -a -c 'Completed=1' <(iconv -f UTF-16LE -t UTF-8 "$work/Brenlow/TamselSetState.ini" 2>/dev/null) \
    | sed 's/^/  state INI rows marked written: /' || true
left=$(find "$work/tmp" -mindepth 1 | wc -l)
echo "  the wizard's temporary folder holds $left entries"
[ "$left" = 0 ] || failed=1
echo "  screenshots of every step: $build/screenshots/wizard-*.png"
if [ "$failed" = 0 ]; then
    echo "== demo done: every disc made and proven"
else
    echo "== demo FAILED"
    exit 1
fi
