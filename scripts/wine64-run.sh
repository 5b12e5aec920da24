#!/bin/sh
# CTest runs the test executables through this: the 64-bit Wine loader that wine_env_start chose, which can
# also start the shipped 32-bit programs, or the system's when the environment is not set up that way.
exec "$(dirname "$0")/ctest-run.sh" "${WINE64:-/usr/lib/wine/wine64}" "$@"
