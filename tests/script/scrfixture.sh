#!/usr/bin/env bash
# Makes Data/SCR.ARC in a test's work folder from readable sources with the native yxasm and
# scrarc, for test_script_packed to run in either tree.
set -euo pipefail
work=$1
yxasm=$2
scrarc=$3
mkdir -p "$work/Data" "$work/src"
cd "$work/src"
cat > main.yxs <<'SRC'
label main
  mov v1, 0
loop:
  add v1, v1, 1
  jne v1, 3, loop
  msgPutName "ソフィア", "表示"
  call "scene", "start"
  host 0x1FF, v1, v2
  end
SRC
cat > scene.yxs <<'SRC'
block helper
  mov v2, -40
  ret
label start
  callb helper
  resume
  waitStart
  ret
SRC
"$yxasm" main.yxs
"$yxasm" scene.yxs
printf '#define TEST 1\n' > tcharid.h
"$scrarc" pack ../Data/SCR.ARC main.YX scene.YX tcharid.h
