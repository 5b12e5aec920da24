#!/usr/bin/env bash
# Builds everything twice: build/i686 (the shipped 32-bit programs) and build/x86_64 (programs and tests
# for 64-bit Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for arch in i686 x86_64; do
    testing=OFF
    [ "$arch" = x86_64 ] && testing=ON
    cmake -S . -B "build/$arch" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$arch.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=$testing >/dev/null
    cmake --build "build/$arch" -j "$jobs"
done
