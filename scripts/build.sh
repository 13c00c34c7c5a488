#!/usr/bin/env bash
# Configures and builds both trees: build/native (tools and portable tests, sanitized)
# and build/win (the Windows programs and test programs). Needs scripts/setup.sh done.
# The trees do not depend on each other at build time, so they build side by side; the native
# tree's output follows the Windows tree's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export ML_BUILD="${ML_BUILD:-$root/build}"
deps="${ML_DEPS_DIR:-$ML_BUILD/deps}"
jobs=${ML_JOBS:-$(nproc)}  # ML_JOBS caps the parallel jobs on a shared machine

build_native() {
  cmake -S "$root" -B "$ML_BUILD/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$ML_BUILD/native/bin" >/dev/null &&
  cmake --build "$ML_BUILD/native" -j "$jobs"
}

build_win() {
  bash "$root/scripts/deps.sh" "$deps" &&
  cmake -S "$root" -B "$ML_BUILD/win" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DML_DEPS_DIR="$deps" \
    -DML_HOST_TOOLS="$ML_BUILD/native/bin" \
    -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$ML_BUILD/win/bin" >/dev/null &&
  cmake --build "$ML_BUILD/win" -j "$jobs"
}

mkdir -p "$ML_BUILD"
native_log=$ML_BUILD/build-native.log
build_native > "$native_log" 2>&1 &
native_pid=$!
status=0
build_win || status=1
wait "$native_pid" || status=1
cat "$native_log"
exit $status
