#!/usr/bin/env bash
# The system windows in the running game, through the pointer and the keyboard: Space hides the
# message window (a right click then only shows it again); a right click opens the pop-up menu; its configuration button opens the configuration window, where every slider is
# stepped and every radio pair switched by clicks (the slider's thumb is seen to move), and the
# values are found in CONFIG.INI and in the window after a restart; the wheel opens the message
# log, which Page Up / Page Down, the wheel and its buttons scroll (its scroll bar is seen to move).
# Arguments: WIN_BIN WORK (as the shell's GUI tests).
source "$(dirname "$0")/../shell/gui-lib.sh"
TOOLS=${ML_HOST_TOOLS:?}
G=$WORK/game
D=$G/Data
game_folder "$G"
# Window files are read from the archive first: keep only the glyph sheets there, so the loose
# definitions below are the ones read.
probe arc "$(winepath -w "$D/GRP.ARC")" "${GLYPH_ENTRIES[@]:0:3}" "${GLYPH_ENTRIES[@]: -2}" >/dev/null || fail "cannot write GRP.ARC"

# --- the windows' definitions and pictures, loose under Data ------------------------------------
pic() { probe png "$1" "$2" "$3" "$(winepath -w "$D/$4")" || fail "cannot write $4"; }
button() { # STEM W H RRGGBB: four stacked states and the mask
  pic "$2" $(($3 * 4)) "$4" "$1.png"
  probe mask "$2" "$3" "$(winepath -w "$D/$1_i.bmp")" || fail "cannot write $1_i.bmp"
}
wdd() { # NAME (text on stdin) -> Data\NAME\NAME.wdd or Data\NAME
  local out=$1 src=$WORK/$(basename "$1").txt
  cat > "$src"
  mkdir -p "$(dirname "$D/$out")"
  "$TOOLS/wddtool" "$src" "$D/$out" >/dev/null || fail "wddtool $out"
}
MB=00C000 PM=C000C0 CB=C0C000 LB=E0E000 TRACK=0000C0 THUMB=FF0000
button mb 30 20 $MB
button pm 100 20 $PM
button cb 30 20 $CB
button lb 30 20 $LB
button sb_a 10 12 404040
button sb_b 10 12 404040
pic 100 12 $TRACK sb_track.png
pic 8 12 $THUMB sb_thumb.png
pic 12 100 $TRACK sb_vtrack.png
pic 12 8 $THUMB sb_vthumb.png
mkdir -p "$D/win_config"
pic 64 32 202020 win_config/FONT.png

{ echo "part 100 1 0 0 800 600 0 0 0 -"
  for i in 0 1 2 3; do echo "part $((1100 + i)) 3 $((600 + 40 * i)) 560 30 20 0 0 100 mb.png"; done
} | wdd win_message/win_message.wdd
{ echo "part 102 1 0 0 120 100 10 0 0 -"
  for i in 0 1 2 3; do echo "part $((1105 + i)) 3 0 $((25 * i)) 100 20 0 0 102 pm.png"; done
} | wdd win_popup/win_popup.wdd
# Slider p (106 to 116) at (100, 40 + 20 * (p - 106)): back button at x 100, track 110-210,
# forward button at x 210. Radio and close buttons along y 500, one every 40 pixels.
back_id() { if [ "$1" -lt 114 ]; then echo $((1117 + 2 * ($1 - 106))); else echo $((1137 + 2 * ($1 - 114))); fi; }
for p in $(seq 106 116); do
  a=$(back_id $p)
  echo "sbd 0 $a $((a + 1)) sb_a.png sb_track.png sb_b.png sb_thumb.png" | wdd "win_config/s$p.sbd"
done
RADIOS=(1133 1134 1135 1136 1143 1144 1145)
{ echo "part 105 1 0 0 800 600 0 0 0 -"
  for p in $(seq 106 116); do echo "part $p 4 100 $((40 + 20 * (p - 106))) 120 12 0 0 105 win_config\\s$p.sbd"; done
  for i in "${!RADIOS[@]}"; do echo "part ${RADIOS[$i]} 3 $((40 * i + 5)) 500 30 20 0 0 105 cb.png"; done
} | wdd win_config/win_config.wdd
echo "sbd 1 1190 1191 sb_a.png sb_vtrack.png sb_b.png sb_vthumb.png" | wdd win_log/bar.sbd
{ echo "part 103 1 0 0 800 600 0 0 0 -"
  for id in $(seq 1109 1116); do echo "part $id 3 $((40 * (id - 1109) + 5)) 560 30 20 0 0 103 lb.png"; done
  echo "part 104 4 760 100 12 120 0 0 103 win_log\\bar.sbd"
} | wdd win_log/win_log.wdd

# Five messages, each waiting for a click; the first two are voiced. The log replays v1 from the
# loose Voice folder and v2, which is only there, from SND.ARC.
mkdir -p "$G/Voice"
probe wav 300 "$(winepath -w "$G/Voice/v1.wav")" || fail "cannot write v1.wav"
probe wav 300 "$(winepath -w "$WORK/v2.wav")" || fail "cannot write v2.wav"
probe arc "$(winepath -w "$D/SND.ARC")" "v2.wav=$(winepath -w "$WORK/v2.wav")" >/dev/null || fail "cannot write SND.ARC"
{ echo "label main"
  echo '  msgPutVoice "v1", "", "", "一\\p"'
  echo '  msgPutVoice "v2", "", "", "二\\p"'
  for t in 三 四 五; do printf '  msgPut "%s\\\\p"\n' "$t"; done
  printf 'idle:\n  host 4\n  jmp idle\n'
} > "$WORK/main.yxs"
"$TOOLS/yxasm" "$WORK/main.yxs" -o "$WORK/main.YX" >/dev/null || fail "cannot assemble main.YX"
"$TOOLS/scrarc" pack "$D/SCR.ARC" "$WORK/main.YX" >/dev/null || fail "cannot write SCR.ARC"

# --- pointer, keys and the screen ------------------------------------------------------------
OX=0 OY=0
find_origin() {
  local o
  o=$(probe info | sed -n 's/^origin=//p')
  [ -n "$o" ] || fail "no client origin"
  OX=${o%,*} OY=${o#*,}
}
at() { xdotool mousemove $((OX + $1)) $((OY + $2)); }
# A left button-up that arrives with its button-down clears the click before any frame sees it:
# hold the button for a few frames, as a player does.
click() {
  at "$1" "$2"
  if [ "${3:-1}" = 1 ]; then xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; else xdotool click "$3"; fi
  sleep 0.3
}
key() { at 400 300; xdotool key "$1"; sleep 0.3; }
pixel() { xwd -root -silent | convert xwd:- -format "%[hex:p{$((OX + $1)),$((OY + $2))}]" info: 2>/dev/null | cut -c1-6; }
# Waits up to 5 s until the client pixel is (or, with "not", is no longer) the colour.
expect_pixel() { # X Y RRGGBB [not] WHAT
  local x=$1 y=$2 want=$3 neg= what i got
  shift 3
  if [ "$1" = not ]; then neg=1; shift; fi
  what=$1
  for i in $(seq 1 25); do
    got=$(pixel "$x" "$y")
    if [ -z "$neg" ] && [ "$got" = "$want" ]; then return 0; fi
    if [ -n "$neg" ] && [ -n "$got" ] && [ "$got" != "$want" ]; then return 0; fi
    sleep 0.2
  done
  fail "$what (pixel at $x,$y is $got)"
}
# The recorded sound output: whether anything but silence was played in the next second.
SOUND=$(dirname "$HOME")/sound-out.raw   # beside the display's home (scripts/wine-env.sh)
sound_after() { # CLICK-X CLICK-Y
  sleep 0.8
  local from
  from=$(stat -c %s "$SOUND" 2>/dev/null || echo 0)
  click "$1" "$2"
  sleep 1.2
  [ "$(tail -c +$((from + 1)) "$SOUND" | tr -d '\000' | head -c 64 | wc -c)" -gt 0 ]
}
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
