#!/usr/bin/env bash
# The system windows in the running game, through the pointer and the keyboard: Space hides the
# message window (a right click then only shows it again); a right click opens the pop-up menu; its configuration button opens the configuration window, where every slider is
# stepped and every radio pair switched by clicks (the slider's thumb is seen to move), and the
# values are found in CONFIG.INI and in the window after a restart; the wheel opens the message
# log, which Page Up / Page Down, the wheel and its buttons scroll (its scroll bar is seen to move).
# Arguments: WIN_BIN WORK (as the shell's GUI tests).
source "$(dirname "$0")/../../program/gui-lib.sh"
source "$(dirname "$0")/gui-windows.sh"
windows_game_folder
windows_common

# Five messages, each waiting for a click; the first two are voiced. The log replays v1 from the
# loose Voice folder and v2, which is only there, from SND.ARC.
mkdir -p "$G/Voice"
probe wav 300 "$(win_path "$G/Voice/v1.wav")" || fail "cannot write v1.wav"
probe wav 300 "$(win_path "$WORK/v2.wav")" || fail "cannot write v2.wav"
probe arc "$(win_path "$D/SND.ARC")" "v2.wav=$(win_path "$WORK/v2.wav")" >/dev/null || fail "cannot write SND.ARC"
{ echo "label main"
  echo '  msgPutVoice "v1", "", "", "一\\p"'
  echo '  msgPutVoice "v2", "", "", "二\\p"'
  for t in 三 四 五; do printf '  msgPut "%s\\\\p"\n' "$t"; done
  printf 'idle:\n  host 4\n  jmp idle\n'
} > "$WORK/main.yxs"
"$TOOLS/yxasm" "$WORK/main.yxs" -o "$WORK/main.YX" >/dev/null || fail "cannot assemble main.YX"
"$TOOLS/scrarc" pack "$D/SCR.ARC" "$WORK/main.YX" >/dev/null || fail "cannot write SCR.ARC"

THUMB_X() { echo $((110 + 23 * $1 + 4)); }   # a 0-4 slider's thumb centre at position P
SLIDER_Y() { echo $((46 + 20 * ($1 - 106))); }

# --- first run ------------------------------------------------------------------------------------
game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "the main window did not appear"
find_origin
sleep 1

note "Space hides the message window: the next right click only shows it again"
key space
click 200 200 3
sleep 0.5
expect_pixel 260 210 $PM not "a right click in the hidden mode opened the pop-up menu"

note "a right click opens the pop-up menu; its configuration button the configuration window"
click 200 200 3
expect_pixel 260 210 $PM "the right click did not open the pop-up menu at the pointer"
click 260 285
expect_pixel 130 46 $TRACK "the configuration window did not open"
expect_pixel "$(THUMB_X 2)" 46 $THUMB "slider 106 does not open at position 2"
for p in $(seq 106 116); do click 215 "$(SLIDER_Y $p)"; done
expect_pixel "$(THUMB_X 3)" 46 $THUMB "slider 106 did not move to position 3"
expect_pixel "$(THUMB_X 2)" 46 $THUMB not "the old thumb of slider 106 is still shown"
for i in 0 2 4; do click $((40 * i + 20)) 510; done   # the "on" button of every pair
click $((40 * 6 + 20)) 510                             # close
expect_pixel 130 46 $TRACK not "the close button did not close the window"

note "a right click opens the pop-up menu at the pointer; a click beside it closes it"
click 200 200 3
expect_pixel 260 210 $PM "the right click did not open the pop-up menu at the pointer"
click 700 100
expect_pixel 260 210 $PM not "the pop-up menu did not close"

note "the wheel opens the message log; Page Up / Page Down, the wheel and its buttons scroll it"
for i in 1 2 3 4; do click 400 300; sleep 0.3; done
click 400 300 4
expect_pixel 20 570 $LB "the wheel did not open the message log"
expect_pixel 766 208 $THUMB "the log's scroll bar does not open at the bottom"
sound_after 20 570 || fail "row 0's voice (v2, from SND.ARC) was not played"
sound_after 100 570 && fail "row 2 has no voice, yet something was played"
key Prior
expect_pixel 766 116 $THUMB "Page Up did not scroll back"
sound_after 20 570 || fail "row 0's voice (v1, from the Voice folder) was not played"
key Next
expect_pixel 766 208 $THUMB "Page Down did not scroll forward"
click 400 300 4
expect_pixel 766 116 $THUMB "the wheel did not scroll back"
click 400 300 5
expect_pixel 766 208 $THUMB "the wheel did not scroll forward"
click 180 570                                          # 1113: back one
expect_pixel 766 116 $THUMB "the back button did not scroll"
click 220 570                                          # 1114: forward one
expect_pixel 766 208 $THUMB "the forward button did not scroll"
click 400 300 3
expect_pixel 20 570 $LB not "a right click did not close the message log"
quit_game
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"

ini() { tr -d '\r' < "$G/Save/CONFIG.INI" | sed -n "s/^$1=//p"; }
for kv in NormalTextSpeed=3 NormalEffectSpeed=3 AutoTextSpeed=3 AutoEffectSpeed=3 AutoChangeSpeed=3000 \
          RgbTextLook=$((102 | 153 << 8 | 204 << 16)) VolumeVOICE=84 VolumeBGM=84 VolumeSE=84 \
          SkipNoLook=TRUE SkipSelectAfter=TRUE Limitter=TRUE; do
  [ "$(ini "${kv%%=*}")" = "${kv#*=}" ] || fail "CONFIG.INI: ${kv%%=*} is $(ini "${kv%%=*}"), not ${kv#*=}"
done

# --- the values in effect after a restart ---------------------------------------------------
game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "the main window did not appear (restart)"
find_origin
sleep 1
click 200 200 3
expect_pixel 260 210 $PM "the right click did not open the pop-up menu (restart)"
click 260 285
expect_pixel 130 46 $TRACK "the configuration window did not open (restart)"
expect_pixel "$(THUMB_X 3)" 46 $THUMB "slider 106 does not open at the saved position"
expect_pixel "$(THUMB_X 1)" "$(SLIDER_Y 108)" $THUMB "the red slider does not open at the saved position"
click 400 300 3
expect_pixel 130 46 $TRACK not "a right click did not close the configuration window"
quit_game
[ "$GAME_RC" = 0 ] || fail "restart: exit code $GAME_RC"
echo "PASS"
