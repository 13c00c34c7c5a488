#!/usr/bin/env bash
# Choices played in the real game under Wine: a message goes on with a click, three choices
# appear on their buttons, the one under the pointer is lit, a click picks it and the script
# branches on it; then the Down key moves the pointer to the next choice and Return picks that.
# The script writes what it got with varSaveFile, beside the program.
# Arguments: WIN_BIN WORK (as the shell's GUI tests).
source "$(dirname "$0")/../../program/gui-lib.sh"

G=$WORK/game
game_folder "$G"
tools=$ML_HOST_TOOLS
cat > "$WORK/main.txt" <<'YXS'
label main
  msgPut "はじめ\\p"
  Input 100, "はい", "いいえ", "たぶん"
  mov v20, r64
  varSaveFile "first.dat", 20, 1
  jeq v20, 2, second
  mov v30, 100
  jmp ask
second:
  mov v30, 200
ask:
  varSaveFile "branch.dat", 30, 1
  Input 100, "はい", "いいえ", "たぶん"
  mov v21, r64
  varSaveFile "again.dat", 21, 1
idle:
  host 4
  jmp idle
YXS
"$tools/yxasm" "$WORK/main.txt" -o "$WORK/main.YX" >/dev/null || fail "cannot assemble main.YX"
"$tools/scrarc" pack "$G/Data/SCR.ARC" "$WORK/main.YX" >/dev/null || fail "cannot write SCR.ARC"

game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "the main window did not appear"
info=$(probe info)
read -r ox oy < <(echo "$info" | sed -n 's/^origin=//p' | tr ',' ' ')

# The client point X Y on the screen.
point() { echo $((ox + $1)) $((oy + $2)); }
# The screen's colour at the client point X Y as "R G B".
colour() {
  import -window root -crop "1x1+$((ox + $1))+$((oy + $2))" +repage "$WORK/px.png"
  convert "$WORK/px.png" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:
}
# Waits until the client point X Y shows about the colour R G B.
expect_colour() { # X Y R G B WHAT
  local i c
  for i in $(seq 1 50); do
    c=$(colour "$1" "$2")
    read -r r g b <<<"$c"
    if [ $((r - $3)) -le 12 ] && [ $(($3 - r)) -le 12 ] && [ $((g - $4)) -le 12 ] && [ $(($4 - g)) -le 12 ] \
       && [ $((b - $5)) -le 12 ] && [ $(($5 - b)) -le 12 ]; then
      return 0
    fi
    sleep 0.1
  done
  import -window root -crop "800x600+$ox+$oy" +repage "$WORK/failed.png" || true
  fail "$6: the point ($1, $2) shows $c (screen in $WORK/failed.png)"
}
# Waits for the raw variable file FILE to hold VALUE.
expect_value() { # FILE VALUE
  local i
  for i in $(seq 1 50); do
    [ -f "$G/$1" ] && [ "$(od -An -td2 "$G/$1" | tr -d ' ')" = "$2" ] && return 0
    sleep 0.1
  done
  fail "$1 holds $( [ -f "$G/$1" ] && od -An -td2 "$G/$1" || echo nothing), want $2"
}

# A click and a key press held for a few frames, as a player's are: the game forgets a button or
# key at its release, so a press and release inside one frame would go unseen.
click() { xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; }
press() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; }

# Three buttons of 400 x 40, centred: x 200-599, y 150, 202 and 254; sampled right of the texts.
NORMAL="32 48 96"; LIT="80 120 200"
xdotool mousemove $(point 400 560)
sleep 1.1                                           # the game takes no clicks in its first second
[ ! -e "$G/first.dat" ] || fail "the choices came before the message was read"
click                                     # the message goes on
expect_colour 590 160 $NORMAL "the first choice"
expect_colour 590 264 $NORMAL "the third choice"
xdotool mousemove $(point 590 212)                  # over the second choice
expect_colour 590 212 $LIT "the second choice under the pointer"
expect_colour 590 160 $NORMAL "the first choice beside it"
click
expect_value first.dat 2
expect_value branch.dat 200

# Again, from the keys: the pointer still rests on the second choice.
expect_colour 590 212 $LIT "the second choice under the pointer again"
press Down
expect_colour 590 264 $LIT "the third choice after Down"
read -r mx my <<<"$(xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | tr '\n' ' ')"
[ "$mx $my" = "$(point 210 264)" ] || fail "Down moved the pointer to $mx,$my, want $(point 210 264)"
press Return
expect_value again.dat 3
log_text "$G/ERRORLOG.TXT" | grep . && fail "the error log has lines"
quit_game
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
log_text "$G/REPORT.log" | grep -F "[CleanupApp]: 選択肢を破棄しています。" >/dev/null || fail "no shutdown line for the choices"
echo "PASS"
