#!/usr/bin/env bash
# The project's test command: installs what is missing, builds both architectures, and runs every test
# under Wine in a throw-away prefix with an Xvfb display; the program-level tests run once against the
# x86_64 programs and once against the shipped i686 ones (32-bit Wine under qemu-i386, set up once per
# machine by scripts/wine32-setup.sh). Stops its wineserver, Xvfb and every Wine process on exit.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
. scripts/wine-env.sh
trap wine_env_stop EXIT
wine_env_start
ctest --test-dir build/x86_64 --output-on-failure -j "$(nproc)" "$@"
