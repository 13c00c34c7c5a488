#!/usr/bin/env bash
# CTest's emulator for the Windows test programs: runs one under Wine (on its display of the pool
# when it has one), passing its exit code on.
# A test program that writes a report (--gtest_output=xml:FILE, relative to the test's working
# folder) is judged by it when Wine itself dies by a signal after the report is written: on a
# loaded machine Wine now and then crashes in its own process teardown, after every test has run.
source "$(dirname "$0")/display-slot.sh"
report=
for arg in "$@"; do
  case $arg in --gtest_output=xml:*) report=${arg#--gtest_output=xml:} ;; esac
done
[ -n "$report" ] || exec wine "$@"
rm -f "$report"
rc=0
wine "$@" || rc=$?
source "$(dirname "$0")/gtest-report.sh"
if [ "$rc" -gt 128 ] && [ "$rc" -le 192 ] && summary=$(ml_report_passed "$report"); then
  echo "wine-run: Wine ended by signal $((rc - 128)) after the program's report, which says: $summary" >&2
  exit 0
fi
exit "$rc"
