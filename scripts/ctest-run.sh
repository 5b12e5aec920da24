#!/bin/sh
# CTest runs test commands through this (the test executables by way of wine64-run.sh): the command writes
# into a file that is followed onto CTest's pipe, never into the pipe itself. Every process a Wine program
# starts keeps its Unix standard error, and Wine starts some on demand that outlive the test: "explorer.exe
# /desktop" whenever the desktop had closed (the first EnumWindows does it). Holding CTest's pipe, such a
# process made CTest wait for the end of the output until the test's timeout.
out=$(mktemp) || exit 1
exec 3<&0
"$@" <&3 >"$out" 2>&1 3<&- &
test=$!
# tail ends once the command is gone (reaped by the wait below) and it has read the file once more.
tail -n +1 -s 0.1 --pid="$test" -f "$out" &
follower=$!
wait "$test"
rc=$?
wait "$follower"
rm -f "$out"
exit "$rc"
