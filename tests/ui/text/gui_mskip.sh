#!/usr/bin/env bash
# The record of read messages in the running game: a fresh game writes Save\MSKIP.DAT at shutdown
# through its temporary file; a damaged MSKIP.DAT survives the run untouched and the shutdown
# reports that the read messages could not be saved.
# Arguments: WIN_BIN WORK (as the shell's GUI tests).
source "$(dirname "$0")/../../program/gui-lib.sh"

G=$WORK/game
game_folder "$G"
game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "the main window did not appear"
quit_game
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
[ -f "$G/Save/MSKIP.DAT" ] || fail "no Save/MSKIP.DAT after shutdown"
[ "$(head -c 4 "$G/Save/MSKIP.DAT")" = SKIP ] || fail "MSKIP.DAT does not start with SKIP"
[ ! -e "$G/Save/_mskip.tmp" ] || fail "_mskip.tmp left behind"
[ ! -e "$G/Save/_mskip.bak" ] || fail "_mskip.bak left behind"

# A header that promises three modules and holds none: kept, and the failure is reported.
printf 'SKIP\001\000\000\000\003\000\000\000' > "$G/Save/MSKIP.DAT"
before=$(od -An -tx1 "$G/Save/MSKIP.DAT")
game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "the main window did not appear (damaged MSKIP.DAT)"
sleep 1.1
probe post 0x0112 0xF060 0 || fail "post SC_CLOSE"
expect_box "本当に終了しますか？"
answer y
expect_box "既読メッセージデータの保存に失敗しました。"
answer Return
game_wait_exit 40
[ "$GAME_RC" = 0 ] || fail "damaged: exit code $GAME_RC"
[ "$(od -An -tx1 "$G/Save/MSKIP.DAT")" = "$before" ] || fail "the damaged MSKIP.DAT was written over"
echo "PASS"
