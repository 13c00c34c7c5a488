#!/usr/bin/env bash
# Alt+Enter (accelerator 101) switches between the window and full screen. Where the display
# cannot change its mode (Xvfb), the failure is reported and the game either recovers in the
# window mode or, when even that fails, ends through its ordered shutdown after the second box.
source "$(dirname "$0")/gui-lib.sh"
G=$WORK/game
game_folder "$G"
game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "the main window did not appear"
sleep 1.1
xid=$(xdotool search --name '^Marrowlight$' | head -1)
xdotool windowfocus "$xid" 2>/dev/null || true
xdotool key alt+Return
sleep 2
screen_mode() { tr -d '\r' < "$G/Save/SYSCONFIG.INI" | sed -n 's/^ScreenMode=//p'; }

if out=$(probe box 15000); then
  echo "$out" | sed 's/^/   box: /'
  echo "$out" | grep -F "画面モードの切り替えに失敗しました。" >/dev/null || fail "unexpected box"
  answer Return
  if out=$(probe box 15000); then
    echo "$out" | sed 's/^/   box: /'
    echo "$out" | grep -F "画面モードの復旧に失敗しました。" >/dev/null || fail "unexpected second box"
    note "the device could not go back: the game ends"
    answer Return
    game_wait_exit 40
    [ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
  else
    note "the device went back to the window mode"
    probe ready 15000 || fail "the game does not go on"
    probe info | grep -x 'menu=1' >/dev/null || fail "no menu after the failed switch"
    quit_game
    [ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
  fi
  log_text "$G/REPORT.log" | grep -xF "[CleanupApp]: VORBIS.ACMを破棄しています。" >/dev/null || fail "no ordered shutdown"
  [ "$(screen_mode)" = 0 ] || fail "ScreenMode $(screen_mode) saved after a failed switch"
else
  note "full screen"
  probe info | grep -x 'menu=0' >/dev/null || fail "the menu bar stays in full screen"
  sleep 1.1
  xdotool key alt+Return
  sleep 2
  probe ready 15000 || fail "the game does not go on after switching back"
  probe info | grep -x 'menu=1' >/dev/null || fail "no menu after switching back"
  quit_game
  [ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
  [ "$(screen_mode)" = 0 ] || fail "ScreenMode $(screen_mode) after two switches"
fi
echo "PASS"
