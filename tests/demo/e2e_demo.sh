#!/usr/bin/env bash
# The demo game played by a person under Wine: clicks and keys through xdotool, what the screen
# shows checked by the colours a player would see, and the recorded sound output by its level.
# The whole story is played twice: the second title shows what the first ending unlocked.
source "$(dirname "$0")/../shell/gui-lib.sh"
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
export ML_BUILD=${ML_BUILD:-$(cd "$WIN_BIN/../.." && pwd)}
G=$WORK/game
bash "$root/scripts/make-demo.sh" "$G" >/dev/null || fail "cannot make the demo's game folder"

# The sound output is captured by ALSA's file plugin (scripts/wine-env.sh writes its set-up).
capture=$(sed -n 's/.*file "\([^"]*\)".*/\1/p' "$HOME/.asoundrc" | head -1)
[ -n "$capture" ] || fail "no sound capture file in $HOME/.asoundrc"
: > "$capture"
mark() { stat -c %s "$capture"; }
level() { python3 "$here/sound_level.py" "$capture" "$1" "$2"; }

game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "the main window did not appear"
info=$(probe info)
read -r ox oy < <(echo "$info" | sed -n 's/^origin=//p' | tr ',' ' ')
xdotool mousemove $((ox + 400)) $((oy + 300))

shot() { # NAME: a screenshot of the client area
  import -window root -crop "800x600+$ox+$oy" +repage "$WORK/$1.png"
}
# The colour of one pixel of a screenshot as "r g b".
pixel() { # NAME X Y
  convert "$WORK/$1.png" -format '%[fx:int(255*p{'"$2,$3"'}.r)] %[fx:int(255*p{'"$2,$3"'}.g)] %[fx:int(255*p{'"$2,$3"'}.b)]\n' info:
}
# Fails unless the pixel is within 24 of the colour in every channel.
expect_colour() { # NAME X Y R G B WHAT
  local r g b
  read -r r g b < <(pixel "$1" "$2" "$3")
  (( ${r} - $4 < 24 && $4 - ${r} < 24 && ${g} - $5 < 24 && $5 - ${g} < 24 && ${b} - $6 < 24 && $6 - ${b} < 24 )) \
    || fail "$7: pixel ($2,$3) of $1.png is $r $g $b, want about $4 $5 $6"
}
# Text pixels: near-white pixels (the colour of unread text) inside a box of the screenshot.
text_pixels() { # NAME X Y W H
  convert "$WORK/$1.png" -crop "$4x$5+$2+$3" +repage -fill black -fuzz 12% +opaque white \
    -format '%[fx:int(mean*w*h)]' info:
}
# Polls screenshots until the message box holds text; NAME.png is the last one.
wait_text() { # NAME
  local i
  for i in $(seq 1 40); do
    shot "$1"
    [ "$(text_pixels "$1" 80 493 640 101)" -gt 150 ] && return 0
    sleep 0.25
  done
  fail "$1: no text in the message box"
}
# A click as a hand makes it: the button held for a tenth of a second.
click() { xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep "${1:-0.3}"; }

# The title: its music (Ogg Vorbis) audible while its picture fades in.
sleep 0.8
a=$(mark); sleep 0.6; b=$(mark)
music=$(level "$a" "$b")
note "title music level $music (bytes $a-$b)"
[ "$music" -gt 300 ] || fail "the title music is not audible (level $music)"
sleep 1
shot title
expect_colour title 100 250 26 42 74 "the title's night sky"
expect_colour title 620 160 240 208 128 "the title's moon"

# Start: the room with Mina, her voiced line typed in white, her mouth moving with the voice.
# (The first click may only bring the window to the front, as on a desktop.)
for i in $(seq 1 10); do
  click 1
  shot start
  read -r r g b < <(pixel start 100 250)
  [ "$r" = 26 ] && [ "$g" = 42 ] || break
done
wait_text room1
expect_colour room1 700 60 200 168 120 "the room's wall"
expect_colour room1 400 420 224 112 144 "Mina's dress"
[ "$(text_pixels room1 80 440 229 29)" -gt 40 ] || fail "no speaker name over the message"
# The mouth alone, shot after shot while the voice plays, until two differ.
first=
moved=0
for i in $(seq 1 30); do
  import -window root -crop "24x12+$((ox + 388))+$((oy + 252))" +repage "$WORK/mouth.png"
  m=$(convert "$WORK/mouth.png" -format '%#' info:)
  [ -z "$first" ] && first=$m
  [ "$m" != "$first" ] && { moved=1; break; }
done
[ "$moved" = 1 ] || fail "Mina's mouth does not move with her voice"

# Click through the room (a knock, Sora by a cross-fade, a flash and a quake with thunder).
for i in $(seq 1 6); do click 0.5; done
for i in $(seq 1 30); do
  shot sea
  read -r r g b < <(pixel sea 400 100)
  [ "$b" -gt 200 ] && [ "$r" -gt 130 ] && [ "$r" -lt 190 ] && break
  click 0.4
done
expect_colour sea 400 100 160 216 248 "the sea's sky"
# After the room's music faded out and the bell has rung, the sea is silent.
sleep 2.5
a=$(mark); sleep 1; b=$(mark)
quiet=$(level "$a" "$b")
note "sea level $quiet (bytes $a-$b)"
[ "$quiet" -lt 60 ] || fail "sound after the music faded out (level $quiet)"
# The background animation slides the wide picture: the sun moves.
shot sea2
[ "$(compare -metric AE "$WORK/sea.png" "$WORK/sea2.png" null: 2>&1 || true)" != 0 ] \
  || fail "the sea does not move"

# On to the snow scene of the text scene script, then the ending.
for i in $(seq 1 40); do
  shot snow
  read -r r g b < <(pixel snow 30 100)
  [ "$r" -lt 40 ] && [ "$b" -gt 30 ] && [ "$b" -lt 70 ] && break
  click 0.4
done
expect_colour snow 30 100 16 24 48 "the snow scene's night"
wait_text snow
for i in $(seq 1 60); do
  shot ending
  read -r r g b < <(pixel ending 50 50)
  [ "$r" -gt 220 ] && [ "$g" -gt 100 ] && [ "$g" -lt 140 ] && break
  click 0.4
done
expect_colour ending 50 50 240 120 64 "the ending's sunset"

# Back to the title: the second play-through greets the player who finished the first.
for i in $(seq 1 30); do
  shot title2
  if [ "$(pixel title2 100 250)" != "" ]; then
    read -r r g b < <(pixel title2 100 250)
    if [ "$r" -lt 40 ] && [ "$b" -gt 60 ] && [ "$(text_pixels title2 80 493 640 101)" -gt 150 ]; then
      break
    fi
  fi
  click 0.5
done
expect_colour title2 100 250 26 42 74 "the second title's night sky"
[ "$(text_pixels title2 80 493 640 101)" -gt 150 ] || fail "the second title shows no greeting"
[ -s "$G/Save/system.dat" ] || fail "the ending kept no flags in Save\\system.dat"

# Esc asks whether to quit; Yes ends the game through its ordered shutdown.
xdotool key Escape
expect_box "本当に終了しますか？"
answer y
game_wait_exit 40
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
errors=$(log_text "$G/ERRORLOG.TXT")
[ -z "$errors" ] || fail "ERRORLOG.TXT is not empty: $errors"
# The shutdown's lines in their order, the closing line last.
report=$(log_text "$G/REPORT.log")
prev=0
for want in "パーティクルを破棄しています。" "メッセージスキップデータを保存しています。" \
            "コンフィグデータを保存しています。" "<GameCleanup>を開始します。" "VORBIS.ACMを破棄しています。"; do
  at=$(echo "$report" | grep -nF -- "$want" | head -1 | cut -d: -f1)
  [ -n "$at" ] && [ "$at" -gt "$prev" ] || fail "REPORT.log: \"$want\" missing or out of order"
  prev=$at
done
[ "$(echo "$report" | tail -n 1)" = "システムは正常に終了しました。" ] || fail "REPORT.log does not end with the normal exit"

# The 2D emulation mode: the title again (the flag kept), then the room drawn as the 3D mode drew it.
printf '[SYSCONFIG]\r\nScreenMode=0\r\nDrawMode=1\r\nParticle=0\r\n' > "$G/Save/SYSCONFIG.INI"
game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "2D: the main window did not appear"
sleep 2
for i in $(seq 1 10); do
  click 1
  shot start2d
  read -r r g b < <(pixel start2d 400 420)
  (( r > 200 && g < 140 )) && break
done
sleep 1
shot room2d
for xy in "700 60" "400 420" "100 250"; do
  read -r r g b < <(pixel room1 $xy)
  expect_colour room2d $xy "$r" "$g" "$b" "2D against 3D"
done
quit_game
[ "$GAME_RC" = 0 ] || fail "2D: exit code $GAME_RC"
errors=$(log_text "$G/ERRORLOG.TXT")
[ -z "$errors" ] || fail "2D: ERRORLOG.TXT is not empty: $errors"
echo "PASS"
