# Sourced: wine_env_start makes a throw-away Wine prefix with a persistent wineserver and an Xvfb display;
# wine_env_stop (set as an EXIT trap) stops exactly those and removes the prefix.
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver || true)

wine_env_start() {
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
    "$WINESERVER" -p
    "$WINE64" wineboot --init >/dev/null 2>&1
    # Xvfb has no window manager: managed windows make Wine wait two seconds for one whenever a window
    # closes, so every message box would cost that much.
    "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
}

wine_env_stop() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        "$WINESERVER" -k >/dev/null 2>&1 || true
        "$WINESERVER" -w >/dev/null 2>&1 || true
        rm -rf "$WINEPREFIX"
    fi
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" >/dev/null 2>&1 || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
}
