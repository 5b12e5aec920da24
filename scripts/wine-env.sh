# Sourced: wine_env_start makes a throw-away Wine prefix with a persistent wineserver and an Xvfb display,
# able to run 32-bit programs as well as 64-bit ones (scripts/wine32-setup.sh); wine_env_stop (set as an
# EXIT trap) stops exactly those, with every Wine process of that prefix, and removes the prefix.
WINE_ENV_SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || true)

wine_env_start() {
    local bin
    bin=$(bash "$WINE_ENV_SCRIPTS/wine32-setup.sh")
    # 64-bit programs run through the copy of the loader beside the 32-bit one, so that both can start
    # each other; CTest's runner for the test executables and the scripts use it through WINE64.
    export WINE64="$bin/wine64"
    export WINEPREFIX
    WINEPREFIX=$(mktemp -d /tmp/wineprefix.XXXXXX)
    export WINEDEBUG=-all
    export WINEARCH=win64
    # No Mono or Gecko download prompts: neither is needed.
    export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$fdfile" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 100); do
        [ -s "$fdfile" ] && break
        sleep 0.1
    done
    export DISPLAY=":$(head -n1 "$fdfile")"
    rm -f "$fdfile"
    # The 32-bit user32.dll imports zlib1.dll, which 32-bit Wine finds only in the prefix; the prefix's
    # set-up already runs 32-bit programs.
    mkdir -p "$WINEPREFIX/drive_c/windows/syswow64"
    cp "$bin/../../../../zlib1.dll" "$WINEPREFIX/drive_c/windows/syswow64/zlib1.dll"
    "$WINESERVER" -p
    "$WINE64" wineboot --init >/dev/null 2>&1
    # Xvfb has no window manager: managed windows make Wine wait two seconds for one whenever a window
    # closes, so every message box would cost that much.
    "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    # A crashed program is ended with its exception code after the debugger's backtrace, instead of
    # waiting for someone to close the crash dialog.
    "$WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
}

wine_env_stop() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        "$WINESERVER" -k >/dev/null 2>&1 || true
        "$WINESERVER" -w >/dev/null 2>&1 || true
        # A process under emulation that had not yet reached the wineserver is not one of its clients.
        local pid
        for pid in $(grep -lsxF "WINEPREFIX=$WINEPREFIX" --null-data /proc/[0-9]*/environ | cut -d/ -f3); do
            case "$(readlink "/proc/$pid/exe" 2>/dev/null)" in
            */qemu-i386 | */wine64 | */wineserver64) kill -9 "$pid" 2>/dev/null || true ;;
            esac
        done
        rm -rf "$WINEPREFIX"
    fi
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" >/dev/null 2>&1 || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
}
