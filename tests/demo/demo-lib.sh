# Sourced by the demo's end-to-end test after tests/program/gui-lib.sh: the player's hand (pointer
# and keys through xdotool) and eye (screenshots of the client area read by colour), and the ear
# (the recorded sound output by its level).

# The sound output is captured by ALSA's file plugin (scripts/wine-env.sh writes its set-up).
CAPTURE=$(sed -n 's/.*file "\([^"]*\)".*/\1/p' "$HOME/.asoundrc" | head -1)
[ -n "$CAPTURE" ] || fail "no sound capture file in $HOME/.asoundrc"
mark() { stat -c %s "$CAPTURE"; }
level() { python3 "$DEMO_TESTS/sound_level.py" "$CAPTURE" "$1" "$2"; }
# The level of what was recorded since MARK, also when a device opened meanwhile started the
# capture afresh (it is then shorter than at MARK, and all of it is new).
level_since() { # MARK
  local b
  b=$(mark)
  if [ "$b" -ge "$1" ]; then level "$1" "$b"; else level 0 "$b"; fi
}
# The level of what is played in the next SECONDS.
listen() { # SECONDS
  local a b
  a=$(mark); sleep "$1"; b=$(mark)
  level "$a" "$b"
}

OX=0 OY=0   # the client area's screen position, from find_origin (gui-lib.sh)
at() { xdotool mousemove $((OX + $1)) $((OY + $2)); }
# A click as a hand makes it: the button held for a tenth of a second (a button-up that arrives
# with its button-down is gone before any frame sees it).
click() { # X Y [BUTTON [PAUSE]]
  at "$1" "$2"
  xdotool mousedown "${3:-1}"; sleep 0.12; xdotool mouseup "${3:-1}"
  sleep "${4:-0.4}"
}
# A key pressed as a hand presses it, held for a few frames.
key() { # KEY [PAUSE]
  xdotool keydown "$1"; sleep 0.12; xdotool keyup "$1"
  sleep "${2:-0.4}"
}

shot() { # NAME: a screenshot of the client area into WORK/NAME.png
  import -window root -crop "800x600+$OX+$OY" +repage "$WORK/$1.png"
}
# The colour of one pixel of a screenshot as "r g b".
pixel() { # NAME X Y
  convert "$WORK/$1.png" -format '%[fx:int(255*p{'"$2,$3"'}.r)] %[fx:int(255*p{'"$2,$3"'}.g)] %[fx:int(255*p{'"$2,$3"'}.b)]\n' info:
}
near() { # R G B R2 G2 B2: within 24 in every channel
  (( $1 - $4 < 24 && $4 - $1 < 24 && $2 - $5 < 24 && $5 - $2 < 24 && $3 - $6 < 24 && $6 - $3 < 24 ))
}
is_colour() { # NAME X Y R G B
  local r g b
  read -r r g b < <(pixel "$1" "$2" "$3")
  near "$r" "$g" "$b" "$4" "$5" "$6"
}
expect_colour() { # NAME X Y R G B WHAT
  is_colour "$@" || fail "$7: pixel ($2,$3) of $1.png is $(pixel "$1" "$2" "$3"), want about $4 $5 $6"
}
# Shoots NAME until the pixel is (or with "not": is no longer) about the colour, for up to 8 s.
wait_colour() { # NAME X Y R G B WHAT [not]
  local i
  for i in $(seq 1 32); do
    shot "$1"
    if is_colour "$1" "$2" "$3" "$4" "$5" "$6"; then [ "${8:-}" != not ] && return 0
    else [ "${8:-}" = not ] && return 0; fi
    sleep 0.25
  done
  fail "$7: pixel ($2,$3) of $1.png is $(pixel "$1" "$2" "$3")"
}
# Near-white pixels (unread text) in a box of a screenshot.
text_pixels() { # NAME X Y W H
  convert "$WORK/$1.png" -crop "$4x$5+$2+$3" +repage -fill black -fuzz 12% +opaque white \
    -format '%[fx:int(mean*w*h)]' info:
}
# Pixels of text in a box: unread text (white) and read text (the read-text colour, by default
# red 51, green 102, blue 153).
READ_TEXT="rgb(51,102,153)"
ink_pixels() { # NAME X Y W H
  local colour sum=0 n
  for colour in white "$READ_TEXT"; do
    n=$(convert "$WORK/$1.png" -crop "$4x$5+$2+$3" +repage -fill black -fuzz 12% +opaque "$colour" \
      -format '%[fx:int(mean*w*h)]' info:)
    sum=$((sum + n))
  done
  echo "$sum"
}
MSG_BOX="80 493 640 101"
# Shoots NAME until the message box holds text.
wait_text() { # NAME
  local i
  for i in $(seq 1 40); do
    shot "$1"
    [ "$(ink_pixels "$1" $MSG_BOX)" -gt 150 ] && return 0
    sleep 0.25
  done
  fail "$1: no text in the message box"
}
# A fingerprint of the message box's pixels in a screenshot.
# (of its text only: the panel under it lets a moving background through)
box_print() {
  local colour
  for colour in white "$READ_TEXT"; do
    convert "$WORK/$1.png" -crop 640x101+80+493 +repage -fill black -fuzz 12% +opaque "$colour" -format '%#' info:
  done | tr '\n' ' '
}
differ() { [ "$(compare -metric AE "$WORK/$1.png" "$WORK/$2.png" null: 2>&1 || true)" != 0 ]; }
# Clicks at X Y and shoots NAME until the pixel shows the colour (a click may be needed to read
# on, or the first one may only bring the window to the front).
click_until() { # X Y NAME PX PY R G B WHAT
  local i
  for i in $(seq 1 40); do
    shot "$3"
    is_colour "$3" "$4" "$5" "$6" "$7" "$8" && return 0
    click "$1" "$2" 1 0.4
  done
  fail "$9: pixel ($4,$5) of $3.png is $(pixel "$3" "$4" "$5")"
}
