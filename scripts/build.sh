#!/usr/bin/env bash
# Configures and builds both trees: build/native (tools and portable tests, sanitized)
# and build/win (the Windows programs and test programs). Needs scripts/setup.sh done.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export ML_BUILD="${ML_BUILD:-$root/build}"
deps="${ML_DEPS_DIR:-$ML_BUILD/deps}"
jobs=$(nproc)

bash "$root/scripts/deps.sh" "$deps"

cmake -S "$root" -B "$ML_BUILD/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$ML_BUILD/native/bin" >/dev/null
cmake --build "$ML_BUILD/native" -j "$jobs"

cmake -S "$root" -B "$ML_BUILD/win" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DML_DEPS_DIR="$deps" \
  -DML_HOST_TOOLS="$ML_BUILD/native/bin" \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$ML_BUILD/win/bin" >/dev/null
cmake --build "$ML_BUILD/win" -j "$jobs"
