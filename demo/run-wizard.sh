#!/usr/bin/env bash
# Demo of Brenlow's start-up: lays out the x86_64 build's Brenlow.exe beside the sample configuration,
# installs the stand-ins of the burning and backup products, runs "Brenlow.exe /Tamsel" under Wine and
# shows what happened (boxes, exit code, the stand-ins' calls and the log ring). Starts its own Wine
# environment only when none is running (WINEPREFIX unset).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build="$root/build/x86_64"
. "$root/scripts/wine-env.sh"

work=$(mktemp -d /tmp/brenlow-demo.XXXXXX)
own_env=0
cleanup() {
    if [ "$own_env" = 0 ] && [ -n "${WINEPREFIX:-}" ]; then
        "$WINE64" reg delete 'HKLM\SOFTWARE\Orvelle\Quillan' /f /reg:32 >/dev/null 2>&1 || true
        "$WINE64" reg delete 'HKLM\SOFTWARE\Orvelle\Zarvik' /f /reg:32 >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
    if [ "$own_env" = 1 ]; then wine_env_stop; fi
}
trap cleanup EXIT
if [ -z "${WINEPREFIX:-}" ]; then
    own_env=1
    wine_env_start
fi

for f in wizard/Brenlow.exe standins/standin_program.exe standins/Quilif.dll standins/KVQCmnDlg.dll \
         testsupport/runexit.exe; do
    [ -f "$build/$f" ] || { echo "missing $build/$f: run scripts/build.sh first" >&2; exit 1; }
done

winpath() { echo "Z:$1" | tr '/' '\\'; }

# The wizard's folder with its four data files.
mkdir -p "$work/Brenlow" "$work/tools" "$work/Quillan" "$work/Zarvik/Common"
cp "$build/wizard/Brenlow.exe" "$work/Brenlow/"
sed "s|@TOOLS@|$(winpath "$work/tools" | sed 's/\\/\\\\/g')|g" "$here/Brenlow_Act.ini" >"$work/Brenlow/Brenlow_Act.ini"
cp "$here/Brenlow_Lang.ini" "$here/TamselSet.ini" "$work/Brenlow/"
# The general exclusion list is UTF-16LE with a byte-order mark.
{
    printf '\xff\xfe'
    printf '?:\\Recovery\\pagefile.sys\r\n?:\\Recovery\\hiberfil.sys\r\n' | iconv -f UTF-8 -t UTF-16LE
} >"$work/Brenlow/TamselSet_Exclusion.ini"

# Start and end programs: stand-ins that record their command line and exit with 0.
cp "$build/standins/standin_program.exe" "$work/tools/storage-map.exe"
cp "$build/standins/standin_program.exe" "$work/tools/storage-unmap.exe"

# The burning product: engine, auxiliary program and interface library with two drives.
cp "$build/standins/standin_program.exe" "$work/Quillan/Quilcore.exe"
cp "$build/standins/standin_program.exe" "$work/Quillan/Ambrel.exe"
cp "$build/standins/Quilif.dll" "$work/Quillan/"
printf '[Control]\r\nResult=0\r\nList=E\\tDVD-RW drive\\t101,105\\nF\\tBD-RE drive\\t101,201,203\\n\r\n' \
    >"$work/Quillan/Quilif.dll.ctl"
# The backup product: only its common-dialog library.
cp "$build/standins/KVQCmnDlg.dll" "$work/Zarvik/Common/"

"$WINE64" reg add 'HKLM\SOFTWARE\Orvelle\Quillan' /v InstFolder /d "$(winpath "$work/Quillan")" /f /reg:32 >/dev/null
"$WINE64" reg add 'HKLM\SOFTWARE\Orvelle\Zarvik' /v InstFolder /d "$(winpath "$work/Zarvik")" /f /reg:32 >/dev/null

# The log ring is written only below an existing "Orvelle\Zarvik".
logdir="$WINEPREFIX/drive_c/ProgramData/Orvelle/Zarvik"
mkdir -p "$logdir"
rm -f "$logdir/Brenlow/Brenlow.log"

echo "Running: Brenlow.exe /Tamsel (configuration in $work/Brenlow)"
# The user closes the wizard with its Close button (1026) and confirms with OK.
output=$("$WINE64" "$build/testsupport/runexit.exe" --press 1026 --answer 1 -- "$(winpath "$work/Brenlow/Brenlow.exe")" /Tamsel | tr -d '\r')
echo "$output" | sed 's/^/  /'
echo "Start program was called as:"
sed 's/^/  /' "$work/tools/storage-map.exe.calls" 2>/dev/null || echo "  (not run)"
echo "End program was called as:"
sed 's/^/  /' "$work/tools/storage-unmap.exe.calls" 2>/dev/null || echo "  (not run)"
echo "Backup product's common-dialog library:"
sed 's/^/  /' "$work/Zarvik/Common/KVQCmnDlg.dll.calls" 2>/dev/null || echo "  (not loaded)"
echo "Log ring ($logdir/Brenlow/Brenlow.log):"
if [ -f "$logdir/Brenlow/Brenlow.log" ]; then
    grep '^Log' "$logdir/Brenlow/Brenlow.log" | tr -d '\r' | sed 's/^/  /'
else
    echo "  (no entries)"
fi
if echo "$output" | grep -q '^exit code 1$'; then
    echo "Brenlow passed every start-up check, ran the start program and opened its wizard on the select page;"
    echo "the user closed it after confirming (exit code 1) and the end program ran."
elif echo "$output" | grep -q '^exit code 2$'; then
    echo "Brenlow passed every start-up check, ran the start program and opened its wizard; the wizard ended"
    echo "with the message shown above (exit code 2) and the end program ran."
fi
