#!/usr/bin/env bash
# A Save folder that cannot be made or written asks whether to go on: No (the default, Return)
# ends the program before its window exists, Yes goes on.
source "$(dirname "$0")/gui-lib.sh"

G=$WORK/file
game_folder "$G"
echo "not a folder" > "$G/Save"
game_start "$G/Marrowlight.exe"
expect_box "セーブフォルダを作成できません。" "続けますか？"
expect_no_window
answer Return
game_wait_exit 40
[ "$GAME_RC" = 255 ] || fail "No: exit code $GAME_RC, want -1"

G=$WORK/unwritable
game_folder "$G"
mkdir -p "$G/Save/WRITETEST.DAT"     # the write test's file cannot be made
game_start "$G/Marrowlight.exe"
expect_box "ファイルの書き込みができません。" "続けますか？"
answer Return
game_wait_exit 40
[ "$GAME_RC" = 255 ] || fail "No: exit code $GAME_RC, want -1"

game_start "$G/Marrowlight.exe"
expect_box "ファイルの書き込みができません。"
answer y
probe ready 45000 || fail "Yes: the main window did not appear"
quit_game
[ "$GAME_RC" = 0 ] || fail "Yes: exit code $GAME_RC"
echo "PASS"
