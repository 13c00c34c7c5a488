#!/usr/bin/env bash
# Runs a test program inside a Wine virtual desktop, where full-screen display modes can be set
# (a bare X server without a window manager refuses them), and passes its result on: explorer's
# own exit code says nothing about the program, so the result comes from the test report.
# The desktop runs under a wineserver and prefix of its own: ending a virtual desktop takes the
# shared server's default desktop with it, and later programs then get no keyboard focus.
# Usage: run_in_desktop.sh <test.exe> [gtest arguments]
set -u
exe=$1
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/display-slot.sh"
source "$root/scripts/wine-env.sh"
export WINEPREFIX="$ML_WINE_ROOT/prefix-desktop"
ml_wine_prefix
report=desktop-result.xml
rm -f "$report"
wine explorer /desktop=MarrowlightTest,1024x768 "$exe" --gtest_output=xml:"$report" "$@" </dev/null
wineserver -k 2>/dev/null
if [ ! -f "$report" ]; then
  echo "run_in_desktop: no test report from $exe" >&2
  exit 1
fi
source "$root/scripts/gtest-report.sh"
rc=0
summary=$(ml_report_passed "$report") || rc=1
echo "run_in_desktop: $summary"
exit "$rc"
