#!/usr/bin/env bash
# arctool end to end: pack readable files, list, extract, and refuse damaged archives.
set -euo pipefail
tool=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/arctool.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

printf 'hello' > a.txt
: > empty.bin
head -c 70000 /dev/zero | tr '\0' 'q' > big.dat
mkdir sub && printf 'xyz' > sub/SELECT.PNG
"$tool" pack test.arc a.txt empty.bin big.dat sub/SELECT.PNG

expected=$(printf 'a.txt\t5\t16\nempty.bin\t0\t21\nbig.dat\t70000\t21\nSELECT.PNG\t3\t70021\n')
[ "$("$tool" list test.arc)" = "$expected" ] || fail "list: $("$tool" list test.arc)"

"$tool" extract test.arc big.dat out.dat && cmp -s big.dat out.dat || fail "extract big.dat"
"$tool" extract test.arc select out.png && [ "$(cat out.png)" = xyz ] || fail "extract by prefix"
"$tool" extract test.arc empty.bin out.bin && [ ! -s out.bin ] || fail "extract empty"
if "$tool" extract test.arc nothing.txt out.txt 2>err.txt; then fail "missing entry"; fi
grep -q 'no entry matches' err.txt || fail "missing entry message"

# Damaged archives: each is refused with a message naming the fault.
check_refused() { # file expected-message
  if "$tool" list "$1" > /dev/null 2> err.txt; then fail "$1 accepted"; fi
  grep -q "$2" err.txt || fail "$1: $(cat err.txt)"
}
head -c 100 test.arc > cut.arc
check_refused cut.arc "DATA chunk"
printf 'ARC2\001\000\000\000' > magic.arc
check_refused magic.arc "not an ARC1 archive"
printf 'ARC1\002\000\000\000DATA\000\000\000\000HEAD\000\000\000\000' > version.arc
check_refused version.arc "unsupported archive version"
head -c $(( $(stat -c %s test.arc) - 10 )) test.arc > table.arc
check_refused table.arc "entry table cut short"
check_refused missing.arc "cannot open"
if "$tool" pack x.arc no-such-file 2>err.txt; then fail "pack of a missing file"; fi
if "$tool" bogus 2>/dev/null; then fail "usage"; fi
echo "arctool: all checks passed"
