#!/usr/bin/env bash
# Installs, from Debian's packages, everything the build, the tests and the demo need; skips what is there.
set -euo pipefail
packages=(cmake make gcc g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-posix wine64 xvfb googletest fdisk python3)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
