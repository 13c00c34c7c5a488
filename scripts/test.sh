#!/usr/bin/env bash
# Builds everything and runs every test: the native tests under AddressSanitizer and UBSan,
# then the Windows test programs under Wine in a private Xvfb. Exits non-zero on any failure.
# Usage: scripts/test.sh [ctest -R regex]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export ML_BUILD="${ML_BUILD:-$root/build}"
filter=${1:-}
jobs=$(nproc)

# The set-up may make the Japanese locale just now, and a shell started before it can never load it
# (the C library keeps its first look at the locale archive): the rest runs in a fresh shell.
if [ -z "${ML_SETUP_DONE:-}" ]; then
  bash "$root/scripts/setup.sh"
  ML_SETUP_DONE=1 exec bash "$0" "$@"
fi
bash "$root/scripts/build.sh"

status=0
log="$ML_BUILD/ctest-summary.log"
: > "$log"
run_ctest() { # tree
  (cd "$ML_BUILD/$1" && ctest --output-on-failure -j "$jobs" --timeout 600 ${filter:+-R "$filter"}) \
    | tee -a "$log" || status=1
}

echo "== native tests (AddressSanitizer, UBSan)"
run_ctest native

echo "== Windows tests under Wine"
source "$root/scripts/wine-env.sh"
ml_start_xvfb
trap 'wineserver -k 2>/dev/null || true; kill $ML_XVFB_PID 2>/dev/null || true' EXIT
ml_wine_prefix
ml_start_wineserver
export ML_HOST_TOOLS="$ML_BUILD/native/bin"
run_ctest win

# One closing line over both trees.
total=$(grep -Eo 'out of [0-9]+' "$log" | awk '{s+=$3} END {print s+0}')
failed=$(grep -Eo '[0-9]+ tests failed' "$log" | awk '{s+=$1} END {print s+0}')
echo "total: $((total - failed)) passed, $failed failed"
[ "$failed" -eq 0 ] || status=1
exit $status
