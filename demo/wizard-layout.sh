# Sourced by the wizard's demo and benchmark: wizard_layout lays out, under $work, a sample recovery
# partition seen by Wine as drive R: (a sparse image of $mib MiB with its information files, a tools folder
# and the description files), Brenlow with the demo's settings and Harlune beside it, and the stand-ins of
# the burning and backup products with their registry values. Needs $root, $build, $work, $mib, $WINE64,
# $WINEPREFIX and winpath. Sets $part, $image, $size, $pieces and $logdir. With $tasks = image only the
# image task is kept; $dvd1_mib, when set, is the DVD1 capacity; with $copy_discs = 0 the engine's stand-in
# copies nothing and ends at once.
wizard_layout() {
    rm -rf "$work"
    mkdir -p "$work"/{Brenlow,Quillan,Zarvik/Common,tmp,discs,merged} "$work/partition/Recovery" \
        "$work/partition/Tools/Drivers/Audio" "$work/partition/Tools/Empty" \
        "$work/partition/Drivers/Chipset"

    echo "== 1. A sample recovery partition in $work/partition (drive R: under Wine)"
    part=$work/partition
    image=$part/Recovery/recovery.wim
    size=$((mib * 1048576))
    truncate -s "$size" "$image"
    pieces=$(((size + 2147483647) / 2147483648))
    for ((i = 0; i < pieces; i++)); do
        # Random data at the start of every piece, so a piece put in the wrong place shows.
        head -c 1048576 /dev/urandom | dd of="$image" bs=1M seek=$((i * 2048)) conv=notrunc status=none
    done
    truncate -s "$size" "$image"
    printf '[ImageFileInfo]\r\nImageInfo=Win64\r\n' >"$part/Recovery/recovery.inf"
    head -c 4096 /dev/urandom >"$part/Recovery/recovery.kq"
    head -c 64 /dev/urandom >"$part/Recovery/recovery.crc"
    echo "  recovery.wim: $size bytes ($pieces pieces of at most 2 GiB), sparse; recovery.inf, .kq, .crc"
    for f in Setup.exe Drivers/Audio/audio.inf Drivers/Audio/audio.sys Drivers/readme.txt; do
        head -c $((RANDOM * 8 + 100)) /dev/urandom >"$part/Tools/$f"
    done
    head -c 5000 /dev/urandom >"$part/Tools/pagefile.sys"
    head -c 30000 /dev/urandom >"$part/Drivers/Chipset/chipset.sys"
    echo "  Tools: $(find "$part/Tools" -type f ! -name pagefile.sys | wc -l) files, an empty folder, and pagefile.sys (excluded)"
    mkdir -p "$part/Messages"
    for m in "recovery:Insert a blank disc for %DiscName%, then press Next." \
        "tools:Insert a blank disc for %DiscName%." "drivers:Insert a blank disc for %DiscName%."; do
        { printf '\xff\xfe'; printf '%s' "${m#*:}" | iconv -f UTF-8 -t UTF-16LE; } >"$part/Messages/${m%%:*}.txt"
    done
    ln -sfn "$part" "$WINEPREFIX/dosdevices/r:"

    echo "== 2. Brenlow with its settings, Harlune, and the stand-ins of the outside products"
    cp "$build/wizard/Brenlow.exe" "$build/splitter/Harlune.exe" "$work/Brenlow/"
    tools=$(winpath "$work/Brenlow" | sed 's/\\/\\\\/g')
    sed -e "s|@TOOLS@|$tools|g" "$root/demo/Brenlow_Act.ini" >"$work/Brenlow/Brenlow_Act.ini"
    cp "$root/demo/Brenlow_Lang.ini" "$root/demo/TamselSet.ini" "$work/Brenlow/"
    {
        printf '\xff\xfe'
        printf '?:\\Tools\\pagefile.sys\r\n' | iconv -f UTF-8 -t UTF-16LE
    } >"$work/Brenlow/TamselSet_Exclusion.ini"
    cp "$build/standins/standin_burnengine.exe" "$work/Quillan/Quilcore.exe"
    cp "$build/standins/standin_program.exe" "$work/Quillan/Ambrel.exe"
    cp "$build/standins/Quilif.dll" "$work/Quillan/"
    printf '[Control]\r\nResult=0\r\nList=E\\tDVD-RW drive\\t101,105\\n\r\n' >"$work/Quillan/Quilif.dll.ctl"
    if [ "${copy_discs:-1}" = 1 ]; then
        {
            printf '[Control]\r\n'
            for ((i = 1; i <= pieces + 1; i++)); do
                printf 'DiscFolder%d=%s\r\n' "$i" "$(winpath "$work/discs/disc$i")"
            done
        } >"$work/Quillan/Quilcore.exe.ctl"
    fi
    cp "$build/standins/KVQCmnDlg.dll" "$work/Zarvik/Common/"
    "$WINE64" reg add 'HKLM\SOFTWARE\Orvelle\Quillan' /v InstFolder /d "$(winpath "$work/Quillan")" /f /reg:32 >/dev/null
    "$WINE64" reg add 'HKLM\SOFTWARE\Orvelle\Zarvik' /v InstFolder /d "$(winpath "$work/Zarvik")" /f /reg:32 >/dev/null
    "$WINE64" reg add 'HKLM\SOFTWARE\Orvelle\RZT_SELKIN' /v DRV /d R /f /reg:32 >/dev/null
    logdir="$WINEPREFIX/drive_c/ProgramData/Orvelle/Zarvik"
    mkdir -p "$logdir"
    rm -f "$logdir/Brenlow/Brenlow.log"
    [ "${copy_discs:-1}" = 0 ] || echo "  burning engine stand-in: copies each disc it is given into $work/discs/discN"
    # The storage drive is mapped here already, as a start program would map it: none is configured.
    sed -i 's/^FilePath=.*/FilePath=/' "$work/Brenlow/Brenlow_Act.ini"
    if [ "${tasks:-all}" = image ]; then
        sed -i '/^\[Task_DVD1_1_2\]/,$d' "$work/Brenlow/TamselSet.ini"
    fi
    if [ -n "${dvd1_mib:-}" ]; then
        sed -i "s/^DVD1_Size=.*/DVD1_Size=$dvd1_mib/" "$work/Brenlow/Brenlow_Act.ini"
    fi
}
