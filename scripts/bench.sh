#!/usr/bin/env bash
# Runs the benchmarks (programs that print time ratios; none of them fails on a figure):
#   - the MPEG audio decoder, native release build against mpg123, then the game's build under
#     Wine against the native build, on the same streams (made once into build/bench/streams);
#   - the 2D compositor, native release build against pixman, then the game's build under Wine
#     against pixman's native time.
# The Windows programs time themselves inside the process, so Wine's start-up does not count.
# Usage: scripts/bench.sh   (needs scripts/build.sh done)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export ML_BUILD="${ML_BUILD:-$root/build}"
jobs=${ML_JOBS:-$(nproc)}  # ML_JOBS caps the parallel jobs on a shared machine
out=$ML_BUILD/bench
mkdir -p "$out"

bash "$root/scripts/build-release.sh" mpadec_bench bench_scene_compositor >/dev/null
[ -d "$ML_BUILD/win" ] || { echo "bench: run scripts/build.sh first" >&2; exit 1; }
cmake --build "$ML_BUILD/win" -j "$jobs" --target mpadec_bench bench_scene_compositor >/dev/null
native=$ML_BUILD/release/bin win=$ML_BUILD/win/bin

source "$root/scripts/wine-env.sh"
ml_start_xvfb
trap 'wineserver -k 2>/dev/null || true; kill $ML_XVFB_PID 2>/dev/null || true' EXIT
ml_wine_prefix
ml_start_wineserver

echo "== MPEG audio decoder, native release build against mpg123"
"$native/mpadec_bench" -k "$out/streams" -o "$out/mpadec-native.txt"
echo "== MPEG audio decoder, the game's build under Wine against the native build"
wine "$win/mpadec_bench.exe" -c "$out/mpadec-native.txt" "$out"/streams/*.mp[23]
echo "== the same on the game build's x87 arithmetic (processors without SSE)"
wine "$win/mpadec_bench.exe" -c "$out/mpadec-native.txt" -p x87 "$out"/streams/*.mp[23]
echo "== 2D compositor, native release build against pixman"
"$native/bench_scene_compositor" -o "$out/compositor-native.txt"
echo "== 2D compositor, the game's build under Wine against pixman's native time"
wine "$win/bench_scene_compositor.exe" -c "$out/compositor-native.txt"
