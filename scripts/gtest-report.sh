# Sourced by the launchers of the Windows test programs: what a program's report
# (--gtest_output=xml:FILE) says.
# ml_report_passed FILE: prints the report's summary line; true when it says no test failed.
ml_report_passed() {
  local summary
  summary=$(grep -m1 '<testsuites' "$1" 2>/dev/null) || return 1
  echo "$summary"
  echo "$summary" | grep 'failures="0"' >/dev/null && echo "$summary" | grep 'errors="0"' >/dev/null
}
