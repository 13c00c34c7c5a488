#!/usr/bin/env bash
# Builds everything and runs every test: the native tests under AddressSanitizer and UBSan, and
# beside them the Windows test programs under Wine in private Xvfbs (one for the tests that show no
# window, a pool of displays for those that do). Exits non-zero on any failure.
# Usage: scripts/test.sh [ctest -R regex]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export ML_BUILD="${ML_BUILD:-$root/build}"
filter=${1:-}
jobs=${ML_JOBS:-$(nproc)}  # ML_JOBS caps the parallel jobs on a shared machine
# The tests that show windows take turns per display; ML_DISPLAYS sets how many there are.
displays=${ML_DISPLAYS:-$(( jobs / 2 < 2 ? 2 : (jobs / 2 > 8 ? 8 : jobs / 2) ))}

# The set-up may make the Japanese locale just now, and a shell started before it can never load it
# (the C library keeps its first look at the locale archive): the rest runs in a fresh shell.
if [ -z "${ML_SETUP_DONE:-}" ]; then
  bash "$root/scripts/setup.sh"
  ML_SETUP_DONE=1 exec bash "$0" "$@"
fi
bash "$root/scripts/build.sh"

status=0
log="$ML_BUILD/ctest-summary.log"
run_ctest() { # tree LOG [ctest options]: CTest's output into LOG
  local tree=$1 out=$2; shift 2
  (cd "$ML_BUILD/$tree" && ctest --output-on-failure -j "$jobs" --timeout 600 ${filter:+-R "$filter"} "$@") \
    > "$out" 2>&1
}

# The native tests run beside the Windows ones; their output follows when both are done.
echo "== native tests (AddressSanitizer, UBSan), beside the Windows tests"
run_ctest native "$log.native" &
native_pid=$!

echo "== Windows tests under Wine: $displays private displays for the tests that show windows"
source "$root/scripts/wine-env.sh"
ml_start_xvfb
trap 'ml_stop_display_pool; wineserver -k 2>/dev/null || true; kill $ML_XVFB_PID 2>/dev/null || true' EXIT
ml_wine_prefix
ml_start_wineserver
ml_start_display_pool "$displays"
export ML_HOST_TOOLS="$ML_BUILD/native/bin"
: > "$log.win"
run_ctest win "$log.win" --resource-spec-file "$ML_WINE_ROOT/displays.json" &
win_pid=$!
tail -n +1 --pid=$win_pid -f "$log.win"
wait $win_pid || status=1
wait $native_pid || status=1
echo "== native tests (AddressSanitizer, UBSan)"
cat "$log.native"
cat "$log.native" "$log.win" > "$log"

# One closing line over both trees.
total=$(grep -Eo 'out of [0-9]+' "$log" | awk '{s+=$3} END {print s+0}')
failed=$(grep -Eo '[0-9]+ tests failed' "$log" | awk '{s+=$1} END {print s+0}')
echo "total: $((total - failed)) passed, $failed failed"
[ "$failed" -eq 0 ] || status=1
exit $status
