#!/usr/bin/env bash
# The project's test command: installs what is missing, builds both architectures, and runs every test
# under 64-bit Wine in a throw-away prefix with an Xvfb display. Stops its wineserver and Xvfb on exit.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
. scripts/wine-env.sh
trap wine_env_stop EXIT
wine_env_start
ctest --test-dir build/x86_64 --output-on-failure -j "$(nproc)" "$@"
