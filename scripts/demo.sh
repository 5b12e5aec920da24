#!/usr/bin/env bash
# The project's demo: builds, then under 64-bit Wine starts the wizard with the sample configuration and
# the stand-ins for the outside products, and splits, checks and merges a generated multi-GiB image.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh >/dev/null
. scripts/wine-env.sh
trap wine_env_stop EXIT
wine_env_start
echo "== Brenlow start-up with the sample configuration =="
bash demo/run-wizard.sh
echo
echo "== Harlune: split, check and merge a generated image =="
bash splitter/demo.sh
