#!/usr/bin/env bash
# Runs a test program inside a Wine virtual desktop, where full-screen display modes can be set
# (a bare X server without a window manager refuses them), and passes its result on: explorer's
# own exit code says nothing about the program, so the result comes from the test report.
# Usage: run_in_desktop.sh <test.exe> [gtest arguments]
set -u
exe=$1
shift
report=desktop-result.xml
rm -f "$report"
wine explorer /desktop=MarrowlightTest,1024x768 "$exe" --gtest_output=xml:"$report" "$@"
if [ ! -f "$report" ]; then
  echo "run_in_desktop: no test report from $exe" >&2
  exit 1
fi
summary=$(grep -m1 '<testsuites' "$report")
echo "run_in_desktop: $summary"
echo "$summary" | grep -q 'failures="0"' && echo "$summary" | grep -q 'errors="0"'
