#!/usr/bin/env bash
# The web browser window in the running game: WM_COMMAND 1025 opens the control host over the
# picture with the 800x35 bar and its three buttons under it, the bar's first button closes it,
# 1025 twice opens it once, and the game shuts down cleanly with the browser open. Under Wine no
# page is drawn, so the windows themselves are looked at here (the demo's road test looks at the
# screen).
source "$(dirname "$0")/../gui-lib.sh"
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
G=$WORK/game
game_folder "$G"
bash "$SRC/program/BrowserBarPicture.sh" "$WORK/BROWSER.png"
probe arc "$(win_path "$G/Data/GRP.ARC")" "BROWSER.png=$(win_path "$WORK/BROWSER.png")" "${GLYPH_ENTRIES[@]}" >/dev/null \
  || fail "cannot write GRP.ARC"

expect_open() {
  local i kids
  for i in $(seq 1 50); do
    kids=$(media children) || kids=   # a probe that Wine did not start is only asked again
    echo "$kids" | grep '^BrowserBtnWindow ' >/dev/null && break
    sleep 0.1
  done
  echo "$kids" | sed 's/^/   child: /'
  echo "$kids" | grep -x 'AtlAxWin71 id=0 at=0,0 size=800x565 visible=1' >/dev/null || fail "no browser host of 800x565"
  echo "$kids" | grep -x 'BrowserBtnWindow id=1000 at=0,565 size=800x35 visible=1' >/dev/null || fail "no bar under it"
  local b
  for b in "1001 at=5,570" "1002 at=210,570" "1003 at=420,570"; do
    echo "$kids" | grep -x "Button id=${b% *} ${b#* } size=200x25 visible=1" >/dev/null || fail "button ${b% *}"
  done
  [ "$(echo "$kids" | grep -c '^BrowserBtnWindow ')" = 1 ] || fail "more than one bar"
}

expect_closed() {
  local i
  for i in $(seq 1 50); do
    media children | grep -e '^BrowserBtnWindow ' -e '^AtlAxWin71 ' >/dev/null || return 0
    sleep 0.1
  done
  fail "the browser is still open"
}

game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "the main window did not appear"
sleep 1.1
probe post 0x0111 1025 0 || fail "post 1025"
expect_open
probe nobox || fail "opening the browser showed a box"
probe post 0x0111 1025 0 || fail "post 1025"
sleep 0.5
expect_open
note "open with its bar; a second open changes nothing"

media click 1001 || fail "no first button"
expect_closed
note "the first button closed it"

probe post 0x0111 1025 0 || fail "post 1025"
expect_open
quit_game
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
report=$(log_text "$G/REPORT.log")
echo "$report" | grep -F "[CleanupApp]: ウェブブラウザを破棄しています。" >/dev/null || fail "no browser line in REPORT.log"
echo "$report" | grep -F "システムは正常に終了しました。" >/dev/null || fail "no closing line in REPORT.log"
note "shut down with the browser open"
echo "PASS"
