#!/usr/bin/env bash
# Desktops the game refuses or asks about, each on a private X server with its own Wine server:
# 800x599 is refused; 800x600 passes the start-up checks and then asks for full screen, where No
# ends the set-up; a desktop of 256 colours is refused when Wine reports one.
source "$(dirname "$0")/gui-lib.sh"
source "$(dirname "$0")/../../scripts/xvfb.sh"

# A prefix of our own that shares the test prefix's files: its own Wine server can serve
# another X display.
base=${WINEPREFIX:?the GUI tests need WINEPREFIX}
export WINEPREFIX=$WORK/prefix
mkdir -p "$WINEPREFIX"
cp "$base"/*.reg "$WINEPREFIX/"
ln -s "$base/drive_c" "$WINEPREFIX/drive_c"
cp -a "$base/dosdevices" "$WINEPREFIX/"
XPID=
stop_x() {
  game_kill
  wineserver -k 2>/dev/null || true
  [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
  XPID=
}
trap stop_x EXIT
start_x() { # SCREEN
  stop_x
  ml_start_xvfb "$1" || fail "Xvfb $1 did not start"
  XPID=$ML_XVFB_PID
}

G=$WORK/game
game_folder "$G"

start_x 800x599x24
note "desktop $(probe desktop)"
game_start "$G/Marrowlight.exe"
expect_box "800×600ドット未満の解像度ではゲームを起動することができません。"
expect_no_window
answer Return
game_wait_exit 40
[ "$GAME_RC" = 255 ] || fail "800x599: exit code $GAME_RC, want -1"

start_x 800x600x24
note "desktop $(probe desktop)"
game_start "$G/Marrowlight.exe"
expect_box "800×600ドットの解像度ではウインドウモードが使用できません。" "フルスクリーンモードに変更しますか？"
answer n
expect_box "ゲームの初期化が出来ませんでした。"   # the 3D mode then offers the settings program
answer Return
game_wait_exit 40
[ "$GAME_RC" = 255 ] || fail "800x600, No: exit code $GAME_RC, want -1"

start_x 1024x768x8
depth=$(probe desktop)
note "desktop $depth"
if [ "${depth##*x}" -le 8 ]; then
  game_start "$G/Marrowlight.exe"
  expect_box "256色モードでは実行できません。" "画面の色数を16ビット以上に設定してください。"
  answer Return
  game_wait_exit 40
  [ "$GAME_RC" = 255 ] || fail "8 bits: exit code $GAME_RC, want -1"
else
  note "Wine reports ${depth##*x} bits on an 8-bit X screen: nothing to refuse"
fi
echo "PASS"
