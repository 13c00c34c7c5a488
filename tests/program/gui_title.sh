#!/usr/bin/env bash
# Return to title from the menu (40009): the question, then the game starts again at "main" with
# variable 701 = 2 (the script writes it to a file on its second start); a clean quit afterwards
# releases the save list in its shutdown step.
source "$(dirname "$0")/gui-lib.sh"

G=$WORK/title
game_folder "$G"
tools=${ML_HOST_TOOLS:?}
cat > "$WORK/title.txt" <<'YX'
label main
  jeq v701, 2, again
idle:
  host 4
  jmp idle
again:
  varSaveFile "title.dat", 701, 1
  jmp idle
YX
"$tools/yxasm" "$WORK/title.txt" -o "$WORK/main.YX" >/dev/null || fail "cannot assemble main.YX"
"$tools/scrarc" pack "$G/Data/SCR.ARC" "$WORK/main.YX" >/dev/null || fail "cannot write SCR.ARC"

game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "the main window did not appear"
sleep 1.1
[ ! -e "$G/title.dat" ] || fail "the first start already wrote title.dat"

# A load message that the load window did not ask for, from another process: nothing happens.
probe post 0x0403 0x00400000 3 || fail "post WM_USER+3"
sleep 0.5
probe nobox || fail "a forged load message was acted on: $(probe box 100)"

probe post 0x0111 40009 0 || fail "post 40009"
expect_box "本当によろしいですか？"
answer n
sleep 0.5
[ ! -e "$G/title.dat" ] || fail "No returned to the title"

probe post 0x0111 40009 0 || fail "post 40009"
expect_box "本当によろしいですか？"
answer y
for i in $(seq 1 50); do [ -s "$G/title.dat" ] && break; sleep 0.1; done
[ "$(od -An -tx1 "$G/title.dat" | tr -d ' \n')" = 0200 ] || fail "variable 701 after the return: $(od -An -tx1 "$G/title.dat")"
probe nobox || fail "a box is open after the return: $(probe box 100)"
[ -s "$G/save/system.dat" ] || [ -s "$G/Save/system.dat" ] || fail "the driver's close wrote no system.dat"

quit_game
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
log_text "$G/REPORT.log" | grep -F "[CleanupApp]: セーブファイルリストを破棄しています。" >/dev/null ||
  fail "no save-list step in REPORT.log"
echo "PASS"
