#!/usr/bin/env bash
# Builds the data tools and the benchmarks natively without the sanitizers into build/release
# (the tests keep the sanitized build/native). Only the targets asked for are built.
# Usage: scripts/build-release.sh [TARGET...]   (default: the data tools)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export ML_BUILD="${ML_BUILD:-$root/build}"
jobs=${ML_JOBS:-$(nproc)}  # ML_JOBS caps the parallel jobs on a shared machine
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(arctool glyphsheet mpadec oggwav scenetool scrarc wddtool yxasm)
cmake -S "$root" -B "$ML_BUILD/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DML_SANITIZE=OFF \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$ML_BUILD/release/bin" >/dev/null
cmake --build "$ML_BUILD/release" -j "$jobs" --target "${targets[@]}"
