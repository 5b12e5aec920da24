#!/usr/bin/env bash
# The project's demo: builds, then under 64-bit Wine makes the sample recovery disc set with Brenlow, driven
# page by page, and proves the discs (see demo/make-discs.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh >/dev/null
. scripts/wine-env.sh
trap wine_env_stop EXIT
wine_env_start
bash demo/make-discs.sh
