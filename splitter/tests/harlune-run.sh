# Sourced by the Harlune script tests: runs Harlune under the caller's Wine environment through runexit
# (which reports all 32 bits of the exit code), counts failures and ends the script with the tally.
# Needs $harlune and $runexit.
WINE=${WINE64:-/usr/lib/wine/wine64}
failures=0

winpath() { local p=${1//\//\\}; echo "Z:$p"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run <expected exit code> <Harlune arguments...>
run() {
    local expected=$1 out code
    shift
    out=$("$WINE" "$runexit" -- "$harlune" "$@" | tr -d '\r')
    code=$(printf '%s\n' "$out" | sed -n 's/^exit code \(-\{0,1\}[0-9]*\)$/\1/p')
    echo "Harlune $* -> ${code:-none}"
    [ "$code" = "$expected" ] || fail "expected exit code $expected, got ${code:-none}"
}

# finish <message when every check passed>
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures failure(s)"
        exit 1
    fi
    echo "$1"
}
