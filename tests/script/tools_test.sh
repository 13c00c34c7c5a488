#!/usr/bin/env bash
# yxasm and scrarc end to end: a UTF-8 source becomes Shift-JIS bytecode, errors name the line,
# archives pack, list and extract, and damaged ones are refused.
set -euo pipefail
yxasm=$1
scrarc=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/scrtools.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

cat > main.yxs <<'SRC'
; the demo's start
label main
  msgPutName "ソフィア", "表示しました"
  end
SRC
"$yxasm" main.yxs || fail "assemble"
[ -f main.YX ] || fail "default output name"
head -c 4 main.YX | grep YX02 >/dev/null || fail "magic"
# ソ is 83 5C and 表 95 5C in Shift-JIS.
od -An -tx1 -v main.YX | tr -d '\n' | grep '83 5c 83 74 83 42 83 41' >/dev/null || fail "Shift-JIS name"
od -An -tx1 -v main.YX | tr -d '\n' | grep '95 5c 8e a6' >/dev/null || fail "Shift-JIS text"
"$yxasm" main.yxs -o other.bin && cmp -s main.YX other.bin || fail "-o"
printf 'label main\n  msgPut "\x95\x5c"\n' > sjis.yxs
"$yxasm" --sjis sjis.yxs && od -An -tx1 -v sjis.YX | tr -d '\n' | grep '95 5c' >/dev/null || fail "--sjis"

printf 'label main\n  mov r0, 1\n  jmp away\n' > bad.yxs
if "$yxasm" bad.yxs 2> err.txt; then fail "bad source accepted"; fi
grep -q "^bad.yxs:3: jump target 'away' not in this block" err.txt || fail "error line: $(cat err.txt)"
[ ! -f bad.YX ] || fail "no output on error"
printf 'label main\n  msgPut "\xff\xfe"\n' > notutf8.yxs
if "$yxasm" notutf8.yxs 2> err.txt; then fail "bad UTF-8 accepted"; fi
grep -q 'notutf8.yxs:2: not UTF-8' err.txt || fail "UTF-8 message: $(cat err.txt)"
if "$yxasm" missing.yxs 2> /dev/null; then fail "missing input"; fi

printf 'abc' > tcharid.h
: > empty.txt
"$scrarc" pack SCR.ARC main.YX tcharid.h empty.txt || fail "pack"
size=$(stat -c %s main.YX)
expected=$(printf 'main.YX\t%d\t20\ntcharid.h\t3\t%d\nempty.txt\t0\t%d\n' "$size" $((20 + size)) $((23 + size)))
[ "$("$scrarc" list SCR.ARC)" = "$expected" ] || fail "list: $("$scrarc" list SCR.ARC)"
"$scrarc" extract SCR.ARC MAIN.yx out.yx && cmp -s main.YX out.yx || fail "extract ignores case"
"$scrarc" extract SCR.ARC empty.txt out.txt && [ ! -s out.txt ] || fail "extract empty"
if "$scrarc" extract SCR.ARC main out.x 2> err.txt; then fail "a prefix is no name"; fi
grep -q 'no entry main' err.txt || fail "missing entry message"
"$scrarc" pack EMPTY.ARC && [ "$("$scrarc" list EMPTY.ARC)" = "" ] || fail "empty archive"

printf 'x' > 1234567890123456
if "$scrarc" pack LONG.ARC 1234567890123456 2> err.txt; then fail "long name accepted"; fi
grep -q '1 to 15 bytes' err.txt || fail "long name message"
if "$scrarc" pack NONE.ARC nothere 2> /dev/null; then fail "missing file packed"; fi

head -c 19 SCR.ARC > cut.arc
head -c $(( $(stat -c %s SCR.ARC) - 1 )) SCR.ARC > short.arc
for damaged in cut.arc short.arc main.YX; do
  if "$scrarc" list "$damaged" > /dev/null 2> err.txt; then fail "$damaged accepted"; fi
  grep -q 'not a script archive' err.txt || fail "$damaged: $(cat err.txt)"
done
if "$scrarc" 2> /dev/null; then fail "usage"; fi
echo "tools: all checks passed"
