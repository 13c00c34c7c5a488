#!/usr/bin/env bash
# The menu's settings program (40007): No goes on; Yes saves SYSCONFIG.INI, starts the settings
# program beside the game with "sysconfig.exe -RUN" (never one of the caller's folder) and ends
# the game through its shutdown.
source "$(dirname "$0")/gui-lib.sh"
G=$WORK/game
O=$WORK/elsewhere
game_folder "$G"
mkdir -p "$O"
cp "$WIN_BIN/mlprobe.exe" "$G/sysconfig.exe"
cp "$WIN_BIN/mlprobe.exe" "$O/sysconfig.exe"   # a foreign settings program

game_start "$G/Marrowlight.exe" "$O"
probe ready 45000 || fail "the main window did not appear"
sleep 1.1
question="システム環境設定に入るには一度ゲームを終了しなければなりません。"
probe post 0x0111 40007 0 || fail "post 40007"
expect_box "$question" "よろしいですか？"
answer Return                      # No is the default
probe ready 15000 || fail "No did not go on"
[ ! -f "$G/sysconfig-ran.txt" ] || fail "No started the settings program"

rm -f "$G/Save/SYSCONFIG.INI"
probe post 0x0111 40007 0
expect_box "$question"
answer y
game_wait_exit 40
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
wait_file "$G/sysconfig-ran.txt" 15 || fail "the settings program was not started"
tr -d '\r' < "$G/sysconfig-ran.txt" | sed 's/^/   sysconfig: /'
tr -d '\r' < "$G/sysconfig-ran.txt" | grep '^cmdline=.*sysconfig.exe"\? *sysconfig.exe -RUN$' >/dev/null || fail "parameters"
tr -d '\r' < "$G/sysconfig-ran.txt" | grep "^cwd=$(winepath -w "$G" | tr -d '\r' | sed 's/\\/\\\\/g')\\\\\?$" >/dev/null \
  || fail "working folder"
[ ! -f "$O/sysconfig-ran.txt" ] || fail "the settings program of the caller's folder was started"
[ -f "$G/Save/SYSCONFIG.INI" ] || fail "SYSCONFIG.INI was not saved"
log_text "$G/REPORT.log" | grep -xF "[CleanupApp]: VORBIS.ACMを破棄しています。" >/dev/null || fail "no ordered shutdown"

# Once the settings program runs, SYSCONFIG.INI is its file: the shutdown must not write it again.
# With the file read-only any second write fails visibly (its failure box would stop the exit).
rm -f "$G/sysconfig-ran.txt"
chmod a-w "$G/Save/SYSCONFIG.INI"
before=$(md5sum < "$G/Save/SYSCONFIG.INI")
game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "the main window did not appear (read-only SYSCONFIG.INI)"
sleep 1.1
probe post 0x0111 40007 0
expect_box "$question"
answer y
if probe box 3000 >/dev/null 2>&1; then fail "the shutdown wrote SYSCONFIG.INI after the settings program started"; fi
game_wait_exit 40
[ "$GAME_RC" = 0 ] || fail "read-only: exit code $GAME_RC"
[ "$(md5sum < "$G/Save/SYSCONFIG.INI")" = "$before" ] || fail "SYSCONFIG.INI changed"
chmod u+w "$G/Save/SYSCONFIG.INI"
echo "PASS"
