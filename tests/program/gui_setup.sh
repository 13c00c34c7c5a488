#!/usr/bin/env bash
# Without vorbis.acm beside the program the set-up stops at the codec step with its messages;
# in the 3D mode the settings program beside the game is then started with "sysconfig.exe",
# never one from the caller's folder, and the shutdown runs twice. A DrawMode that names no
# display device ends the start silently, after one shutdown. A missing or damaged GRP.ARC stops
# the set-up with its message.
source "$(dirname "$0")/gui-lib.sh"
G=$WORK/game
O=$WORK/elsewhere
game_folder "$G"
rm "$G/vorbis.acm"
mkdir -p "$O"
cp "$WIN_BIN/vorbis.acm" "$O/"                 # in the caller's folder: must not be loaded
cp "$WIN_BIN/mlprobe.exe" "$G/sysconfig.exe"
cp "$WIN_BIN/mlprobe.exe" "$O/sysconfig.exe"   # a foreign settings program

game_start "$G/Marrowlight.exe" "$O"
expect_box "vorbis.acmのインストールに失敗しました。"
answer Return
expect_box "ゲームの初期化が出来ませんでした。" "システム環境設定を確認し、ゲームを再起動して下さい。"
answer Return
game_wait_exit 40
[ "$GAME_RC" = 255 ] || fail "exit code $GAME_RC, want -1"

log_text "$G/ERRORLOG.TXT" | grep -xF "vorbis.acm がロードできませんでした。" >/dev/null || fail "no error-log line"
wait_file "$G/sysconfig-ran.txt" 15 || fail "the settings program was not started"
cat "$G/sysconfig-ran.txt" | tr -d '\r' | sed 's/^/   sysconfig: /'
tr -d '\r' < "$G/sysconfig-ran.txt" | grep '^cmdline=.*sysconfig.exe"\? *sysconfig.exe$' >/dev/null || fail "parameters"
[ ! -f "$O/sysconfig-ran.txt" ] || fail "the settings program of the caller's folder was started"
# After the failed set-up and again from the window's destruction.
[ "$(log_text "$G/REPORT.log" | grep -cxF "[CleanupApp]: VORBIS.ACMを破棄しています。")" = 2 ] \
  || fail "CleanupApp did not run twice"

G=$WORK/nodevice
game_folder "$G"
mkdir -p "$G/Save"
printf '[SYSCONFIG]\r\nScreenMode=0\r\nDrawMode=2\r\nParticle=0\r\n' > "$G/Save/SYSCONFIG.INI"
cp "$WIN_BIN/mlprobe.exe" "$G/sysconfig.exe"
game_start "$G/Marrowlight.exe"
game_wait_exit 40
[ "$GAME_RC" = 255 ] || fail "DrawMode 2: exit code $GAME_RC, want -1"
[ "$(log_text "$G/REPORT.log" | grep -cxF "[CleanupApp]: VORBIS.ACMを破棄しています。")" = 1 ] \
  || fail "DrawMode 2: CleanupApp did not run once"
[ ! -f "$G/sysconfig-ran.txt" ] || fail "DrawMode 2: the settings program was started"
tr -d '\r' < "$G/Save/SYSCONFIG.INI" | grep -x 'DrawMode=2' >/dev/null || fail "DrawMode 2 was not kept"

for damage in missing damaged; do
  G=$WORK/grp-$damage
  game_folder "$G"
  if [ $damage = missing ]; then rm "$G/Data/GRP.ARC"; else printf 'ARC2\1\0\0\0' > "$G/Data/GRP.ARC"; fi
  game_start "$G/Marrowlight.exe"
  expect_box "グラフィックアーカイブのセットアップに失敗しました。" "『GRP.ARC』が存在しないか、破損しています。"
  answer Return
  expect_box "ゲームの初期化が出来ませんでした。"
  answer Return
  game_wait_exit 40
  [ "$GAME_RC" = 255 ] || fail "GRP.ARC $damage: exit code $GAME_RC, want -1"
done
echo "PASS"
