#!/usr/bin/env bash
# The demo game played by a person under Wine: clicks, the wheel and keys through xdotool, what
# the screen shows checked by the colours a player would see, the recorded sound by its level.
# First play, in the 2D emulation mode: the title menu, messages read by clicks, auto mode and
# skip mode (which stops at unread text), the choice, a save, a configuration change, the message
# log with its voice replay, the hidden message window, the load (the screen as it was saved,
# pixel for pixel), the other branch, the movie clicked away, the web page closed by its bar, the
# return to the title from the menu bar and the exit through the quit question.
# Second play, in the 3D mode: the configuration kept, skip mode running through the text read
# before up to the choice, the other branch, the story to its end, and the title showing the
# extra scene that the ending unlocked; the title's exit button ends the game.
source "$(dirname "$0")/../program/gui-lib.sh"
DEMO_TESTS=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$DEMO_TESTS/../.." && pwd)
source "$DEMO_TESTS/demo-lib.sh"
export ML_BUILD=${ML_BUILD:-$(cd "$WIN_BIN/../.." && pwd)}
G=$WORK/game
bash "$root/scripts/make-demo.sh" "$G" >/dev/null || fail "cannot make the demo's game folder"
mkdir -p "$G/Save"

# Colours of the demo's pictures (demo/pictures, demo/windows/pictures.sh).
SKY="26 42 74"        # the title's night sky, at (100, 250)
BUTTON="36 52 90"     # a button in its normal look
DISABLED="56 56 56"   # a button in its disabled look
WALL="200 168 120"    # the room's wall, at (700, 60)
FLOOR="138 96 64"     # the room's floor, at (150, 540), without the message window's panel
PANEL="60 42 42"      # the same under the panel
CHOICE="32 48 96"     # a choice button, at its right end
PARK="128 192 240"    # the park's sky, at (400, 50)
THUMB="224 224 224"   # a slider's thumb; its track is near black
# Places of the demo's windows (demo/windows/*.txt), client coordinates.
T_START="400 320" T_CONFIG="400 420" T_EXIT="400 470" T_EXTRA="400 520"
M_SKIP="760 551" M_AUTO="760 579"
CHOICE1="400 170" CHOICE2="400 222"
POP_AT="300 420"      # where the right click opens the pop-up menu
P_HIDE="370 442" P_SAVE="370 470" P_LOAD="370 498" P_CONFIG="370 526"
SL_ROW0="600 158" SL_ACT="611 505" SL_CLOSE="701 505"
CF_CLOSE="690 535" CF_113_BACK="228 220"
thumb_113() { echo $((242 + 22 * $1)) 220; }   # slider 113's thumb at position P
LG_VOICE0="40 143" LG_VOICE1="40 287" LG_VOICE2="40 431" LG_CLOSE="660 563"
BAR_BACK="105 582"    # the browser bar's first button
BAR_FILL="700 582" BAR="41 48 73"   # the bar's picture (program/BrowserBarPicture.sh) right of its buttons

# Shoots NAME until the message box stops changing (the text typed out).
settle() { # NAME
  local prev= now i
  for i in $(seq 1 40); do
    shot "$1"
    now=$(box_print "$1")
    [ "$now" = "$prev" ] && return 0
    prev=$now
    sleep 0.25
  done
  fail "$1: the message box does not settle"
}
# Reads on by a click to the next message, typed out: NAME.png holds it.
read_on() { # NAME
  local before i
  settle "$1"
  before=$(box_print "$1")
  for i in $(seq 1 10); do
    click 400 300 1 0.3
    settle "$1"
    [ "$(box_print "$1")" != "$before" ] && [ "$(ink_pixels "$1" $MSG_BOX)" -gt 150 ] && return 0
  done
  fail "$1: clicks do not read on"
}
# From the message before the movie, typed out: the movie, seen and heard, clicked away, and the
# web page with its bar, closed by the bar's first button. The story waits while each is open.
# Under Wine no page is drawn (no browser engine), so the page's area is the control's own white.
movie_and_web() {
  local i went_on=0 sound from
  from=$(mark)
  click 400 300 1 0
  sleep 1
  # The movie's drawing (demo/movie/memory.mvg): the night sky over its purple band and the sea.
  # Its first frame may come late on a loaded machine; the movie runs 12 s.
  wait_colour movie 400 30 64 32 96 "the movie's night sky"
  expect_colour movie 400 300 96 48 128 "the movie's band over the sea"
  expect_colour movie 400 580 24 48 80 "the movie's sea"
  # The game's sound is stopped meanwhile (the park is quiet before): what was recorded since the
  # click is the movie's chord, which the capture's device takes in bursts with silence between.
  sound=$(level_since "$from")
  note "movie sound level $sound"
  [ "$sound" -gt 300 ] || fail "the movie's sound is not audible (level $sound)"
  click 400 300 1 0
  for i in $(seq 1 12); do
    shot aftermovie
    [ "$(ink_pixels aftermovie $MSG_BOX)" -gt 150 ] && { went_on=1; break; }
    sleep 0.25
  done
  [ "$went_on" = 1 ] || fail "the click did not stop the movie"
  settle aftermovie
  click 400 300 1 0
  wait_colour web $BAR_FILL $BAR "the web page's bar"
  # Its buttons come a moment after the bar's picture: the third one last.
  wait_colour web 425 575 245 245 245 "the bar's third button"
  expect_colour web 15 575 245 245 245 "the bar's first button"
  expect_colour web 400 300 255 255 255 "the browser's empty page over the game"
  sleep 0.3
  shot web
  click 400 300 1 1
  shot web2
  differ web web2 && fail "a click on the page changed the screen"
  is_colour web2 $BAR_FILL $BAR || fail "a click on the page closed it"
  click $BAR_BACK 1 0.5
  wait_text afterweb
  settle afterweb
}
# The whole shutdown: REPORT.log's lines in order, the closing line last, ERRORLOG.TXT empty.
check_logs() { # WHAT
  local errors report prev=0 want at
  errors=$(log_text "$G/ERRORLOG.TXT")
  [ -z "$errors" ] || fail "$1: ERRORLOG.TXT is not empty: $errors"
  report=$(log_text "$G/REPORT.log")
  for want in "パーティクルを破棄しています。" "メッセージスキップデータを保存しています。" \
              "コンフィグデータを保存しています。" "<GameCleanup>を開始します。" "VORBIS.ACMを破棄しています。"; do
    at=$(echo "$report" | grep -nF -- "$want" | head -1 | cut -d: -f1)
    [ -n "$at" ] && [ "$at" -gt "$prev" ] || fail "$1: REPORT.log: \"$want\" missing or out of order"
    prev=$at
  done
  [ "$(echo "$report" | tail -n 1)" = "システムは正常に終了しました。" ] || fail "$1: REPORT.log does not end with the normal exit"
}
start_game() { # WHAT
  game_start "$G/Marrowlight.exe"
  probe ready 45000 || fail "$1: the main window did not appear"
  find_origin
  at 700 100
}

# ================================ first play, 2D ================================================
printf '[SYSCONFIG]\r\nScreenMode=0\r\nDrawMode=1\r\nParticle=0\r\n' > "$G/Save/SYSCONFIG.INI"
: > "$CAPTURE"
start_game 2D
note "the title: its music, its picture and its menu"
sleep 0.8
music=$(listen 0.6)
note "title music level $music"
[ "$music" -gt 300 ] || fail "the title music is not audible (level $music)"
wait_colour title 310 455 $BUTTON "the title menu's exit button"
expect_colour title 100 250 $SKY "the title's night sky"

note "start: Mina's voiced line in the room, her mouth moving"
# The voice can be over before the checks below are done on a busy machine, so the mouth is
# watched from the start click on, beside them.
lip_stop=$WORK/lip.stop
( for i in $(seq 1 60); do
    [ -e "$lip_stop" ] && break
    import -window root -crop "800x600+$OX+$OY" +repage "$WORK/lip-$i.png"
  done ) >/dev/null 2>&1 &
lip_watch=$!
click_until $T_START room1 700 60 $WALL "the start button does not lead to the room"
wait_text room1
expect_colour room1 400 420 224 112 144 "Mina's dress"
expect_colour room1 150 540 $PANEL "the message window's panel"
[ "$(text_pixels room1 80 440 229 29)" -gt 40 ] || fail "no speaker name over the message"
first= moved=0
for i in $(seq 1 30); do
  import -window root -crop "24x12+$((OX + 388))+$((OY + 252))" +repage "$WORK/mouth.png"
  m=$(convert "$WORK/mouth.png" -format '%#' info:)
  [ -z "$first" ] && first=$m
  [ "$m" != "$first" ] && { moved=1; break; }
done
touch "$lip_stop"; wait "$lip_watch" || true
# Only the watcher's frames of the settled room count: its wall as in the last frame (no fade).
last=0
for i in $(seq 1 60); do [ -e "$WORK/lip-$i.png" ] && last=$i; done
settled=$([ "$last" -gt 0 ] && pixel "lip-$last" 700 60)
for i in $(seq 1 "$last"); do
  f=$WORK/lip-$i.png
  [ "$moved" = 1 ] && break
  [ -e "$f" ] || continue
  n=$(basename "${f%.png}")
  [ "$(pixel "$n" 700 60)" = "$settled" ] && is_colour "$n" 700 60 $WALL || continue
  m=$(convert "$f" -crop 24x12+388+252 +repage -format '%#' info:)
  [ -z "${wfirst:-}" ] && wfirst=$m
  [ "$m" != "$wfirst" ] && moved=1
done
[ "$moved" = 1 ] || fail "Mina's mouth does not move with her voice"

note "skip on unread text reads on one message and stops"
read_on room2
click $M_SKIP 1 0
at 700 100; sleep 1.5
settle skip1   # the message it stopped at, typed out however slow the machine
[ "$(box_print skip1)" != "$(box_print room2)" ] || fail "the skip button did not read on"
sleep 1.5
shot skip2
[ "$(box_print skip2)" = "$(box_print skip1)" ] || fail "skip mode ran on through unread text"
expect_colour skip2 735 551 $BUTTON "the skip button after skipping stopped"

note "auto mode reads on by itself; a click ends it"
click $M_AUTO 1 0.2
shot auto0
moved=0
for i in $(seq 1 40); do
  shot auto1
  [ "$(box_print auto1)" != "$(box_print auto0)" ] && [ "$(ink_pixels auto1 $MSG_BOX)" -gt 150 ] && { moved=1; break; }
  sleep 0.25
done
[ "$moved" = 1 ] || fail "auto mode did not read on"
click 400 300 1 0.3
shot auto2
sleep 3
shot auto3
[ "$(box_print auto3)" = "$(box_print auto2)" ] || fail "the click did not end auto mode"

note "on to the choice, in a quiet room"
for i in $(seq 1 20); do
  shot choice
  is_colour choice 590 185 $CHOICE && break
  click 400 300 1 0.6
done
wait_colour choice 590 185 $CHOICE "the choice did not appear"
expect_colour choice 590 235 $CHOICE "the second choice"
expect_colour choice 700 60 $WALL "the room behind the choice"
quiet=$(listen 1)
note "choice level $quiet"
[ "$quiet" -lt 60 ] || fail "sound after the room's music faded out (level $quiet)"

note "save into the first slot of the first folder"
at 300 420; sleep 0.3
shot saved
click $POP_AT 3 0.6
click $P_SAVE 1 0.8
click $SL_ROW0 1 0.4
click $SL_ACT 1 1
[ -s "$G/Save/Folder01/save00.dat" ] || fail "the save button wrote no save00.dat"
shot savewin
# The slot's thumbnail (80 x 60 at (399, 128)) shows the saved scene: the wall and a choice.
expect_colour savewin 469 132 $WALL "the thumbnail's wall"
expect_colour savewin 455 145 $CHOICE "the thumbnail's choice"
click $SL_CLOSE 1 0.8

note "the configuration: the auto delay one step shorter"
click $POP_AT 3 0.6
click $P_CONFIG 1 0.8
wait_colour config $(thumb_113 2) $THUMB "the auto delay's slider does not open at 2000 ms"
click $CF_113_BACK 1 0.5
wait_colour config $(thumb_113 1) $THUMB "the auto delay's slider did not step back"
click $CF_CLOSE 1 0.8

note "the message log: the wheel opens it, a row's voice button replays the voice"
click 400 300 4 0.8
wait_colour log 23 275 $BUTTON "the log's voiced row has no voice button"
expect_colour log 23 131 $DISABLED "the log's first row (no voice) offers a voice"
expect_colour log 23 419 $DISABLED "the log's last row (no voice) offers a voice"
a=$(mark)
click $LG_VOICE1 1 1.2
b=$(mark)
voice=$(level "$a" "$b")
note "replayed voice level $voice"
[ "$voice" -gt 300 ] || fail "the log's voice button played no voice (level $voice)"
click $LG_CLOSE 1 0.8
wait_colour logclosed 590 185 $CHOICE "the choice did not come back after the log"

note "Space hides the message window and the choice; Space shows them again"
key space 0.6
wait_colour hidden 150 540 $FLOOR "Space did not hide the message window"
is_colour hidden 590 185 $CHOICE && fail "the hidden window's choice is still shown"
key space 0.6
wait_colour shown 150 540 $PANEL "Space did not show the message window again"

note "load the slot: the screen as it was saved, pixel for pixel"
click $POP_AT 3 0.6
click $P_LOAD 1 0.8
click $SL_ROW0 1 0.4
click $SL_ACT 1 1
at 300 420
same=0
for i in $(seq 1 20); do
  shot loaded
  differ loaded saved || { same=1; break; }
  sleep 0.25
done
[ "$same" = 1 ] || fail "the loaded screen differs from the saved one in $(compare -metric AE "$WORK/loaded.png" "$WORK/saved.png" null: 2>&1) pixels"

note "the park, then the movie clicked away and the web page closed by its bar"
click $CHOICE2 1 0
at 300 420
wait_colour park 400 50 $PARK "the second choice does not lead to the park"
wait_text park
read_on park2
read_on park3
movie_and_web

note "back to the title from the menu bar"
xdotool mousemove $((OX + 38)) $((OY - 9)); sleep 0.2
xdotool mousedown 1; sleep 0.12; xdotool mouseup 1; sleep 0.5
key Down 0.2
key Return 0
expect_box "本当によろしいですか？"
answer y
wait_colour title2 100 250 $SKY "the return to the title shows no title"
wait_colour title2 310 455 $BUTTON "the title menu after the return"
# The title's music loops: still heard well past its 11 s (the capture's null device takes the
# sound several times faster than it plays, so a few seconds here are far more of the music).
sleep 4
music=$(listen 1)
note "title music level after its length $music"
[ "$music" -gt 300 ] || fail "the title music stopped instead of looping (level $music)"

note "Esc asks whether to quit; Yes ends the game through its ordered shutdown"
at 400 300
key Escape 0
expect_box "本当に終了しますか？"
answer y
game_wait_exit 40
[ "$GAME_RC" = 0 ] || fail "2D: exit code $GAME_RC"
check_logs 2D
[ "$(tr -d '\r' < "$G/Save/CONFIG.INI" | sed -n 's/^AutoChangeSpeed=//p')" = 1000 ] \
  || fail "CONFIG.INI does not keep the auto delay of 1000 ms"

# ================================ second play, 3D ===============================================
printf '[SYSCONFIG]\r\nScreenMode=0\r\nDrawMode=0\r\nParticle=2\r\n' > "$G/Save/SYSCONFIG.INI"
start_game 3D
wait_colour title3 310 455 $BUTTON "3D: the title menu"
note "the configuration kept after the restart"
click_until $T_CONFIG config3 20 580 24 46 24 "3D: the title's configuration button"
wait_colour config3 $(thumb_113 1) $THUMB "3D: the auto delay is not kept"
click $CF_CLOSE 1 0.8

note "the room drawn as in 2D; skip runs through the text read before, up to the choice"
wait_colour title3 310 455 $BUTTON "3D: the title menu after the configuration"
click_until $T_START room3 700 60 $WALL "3D: the start button does not lead to the room"
wait_text room3
for xy in "700 60" "400 420" "100 250" "150 540"; do
  read -r r g b < <(pixel room1 $xy)
  expect_colour room3 $xy "$r" "$g" "$b" "3D against 2D"
done
click $M_SKIP 1 0.2
wait_colour choice3 590 185 $CHOICE "3D: skip mode did not run to the choice"

note "the sea this time: silent after the music and the bell, its picture sliding"
click $CHOICE1 1 0
at 300 420
wait_colour sea 400 100 160 216 248 "the first choice does not lead to the sea"
sleep 2.5
quiet=$(listen 1)
note "sea level $quiet"
[ "$quiet" -lt 60 ] || fail "sound at the sea after the bell (level $quiet)"
shot sea2
differ sea sea2 || fail "the sea does not move"

note "on through the movie, the web page and the snow scene to the ending"
wait_text sea3
read_on sea4
read_on memory3
movie_and_web
click_until 400 300 road 30 100 16 24 48 "the snow scene's night"
click_until 400 300 ending 50 50 240 120 64 "the ending's sunset"

note "the title again: the extra scene unlocked; its exit button ends the game"
click_until 400 300 title4 100 250 $SKY "no title after the ending"
wait_colour title4 310 535 $BUTTON "the title offers no extra scene after the ending"
[ -s "$G/Save/system.dat" ] || fail "the ending kept no flags in Save\\system.dat"
for i in $(seq 1 10); do
  click $T_EXIT 1 1
  kill -0 "$GAME_PID" 2>/dev/null || break
done
game_wait_exit 40
[ "$GAME_RC" = 0 ] || fail "3D: exit code $GAME_RC"
check_logs 3D
echo "PASS"
