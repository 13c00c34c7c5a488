# Sourced by the system windows' GUI tests after tests/program/gui-lib.sh: the windows' definitions
# and pictures written loose under Data by the repo's tools, and the pointer, keys, screen and
# recorded sound of the running game.
TOOLS=${ML_HOST_TOOLS:?}
G=$WORK/game
D=$G/Data

# A game folder whose GRP.ARC keeps only the glyph sheets, the choice buttons and the entries
# given, so that the loose window definitions are the ones read (window files are read from the
# archive first).
windows_game_folder() { # [NAME=FILE...]
  game_folder "$G"
  probe arc "$(win_path "$D/GRP.ARC")" "${GLYPH_ENTRIES[@]:0:3}" "${GLYPH_ENTRIES[@]: -2}" "$@" >/dev/null ||
    fail "cannot write GRP.ARC"
}

pic() { probe png "$1" "$2" "$3" "$(win_path "$D/$4")" || fail "cannot write $4"; }
mask() { probe mask "$1" "$2" "$(win_path "$D/$3")" || fail "cannot write $3"; }
button() { # STEM W H RRGGBB: four stacked states of one colour and the mask
  pic "$2" $(($3 * 4)) "$4" "$1.png"
  mask "$2" "$3" "$1_i.bmp"
}
# A button whose four states (normal, pointed at, selected, disabled) differ in colour.
button4() { # STEM W H C0 C1 C2 C3
  local stem=$1 w=$2 h=$3
  convert -size "${w}x$((h * 4))" xc:"#$4" -fill "#$5" -draw "rectangle 0,$h $((w - 1)),$((2 * h - 1))" \
    -fill "#$6" -draw "rectangle 0,$((2 * h)) $((w - 1)),$((3 * h - 1))" \
    -fill "#$7" -draw "rectangle 0,$((3 * h)) $((w - 1)),$((4 * h - 1))" "PNG24:$D/$stem.png" ||
    fail "cannot draw $stem.png"
  mask "$w" "$h" "${stem}_i.bmp"
}
wdd() { # NAME (text on stdin) -> Data\NAME
  local out=$1 src=$WORK/$(basename "$1").txt
  cat > "$src"
  mkdir -p "$(dirname "$D/$out")"
  "$TOOLS/wddtool" "$src" "$D/$out" >/dev/null || fail "wddtool $out"
}

# Colours of the pictures, as the screen shows them.
MB=00C000 PM=C000C0 CB=C0C000 LB=E0E000 TRACK=0000C0 THUMB=FF0000
SAVEBG=D0D0D0 LOADBG=B0D0B0
FOLDER_ON=FF8000 ROW_ON=00FFFF ACT_OFF=505050

# Slider p (106 to 116) at (100, 40 + 20 * (p - 106)): back button at x 100, track 110-210,
# forward button at x 210. Radio and close buttons along y 500, one every 40 pixels.
back_id() { if [ "$1" -lt 114 ]; then echo $((1117 + 2 * ($1 - 106))); else echo $((1137 + 2 * ($1 - 114))); fi; }
RADIOS=(1133 1134 1135 1136 1143 1144 1145)

# Message window 100 (buttons 1100-1103 at (600 + 40 i, 560)), pop-up menu 102 (buttons
# 1105-1108 one under the other), configuration window 105, message log 103.
windows_common() {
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
  pic 800 600 000000 win_config/back.png   # black under the colour sample

  { echo "part 100 1 0 0 800 600 0 0 0 -"
    for i in 0 1 2 3; do echo "part $((1100 + i)) 3 $((600 + 40 * i)) 560 30 20 0 0 100 mb.png"; done
  } | wdd win_message/win_message.wdd
  { echo "part 102 1 0 0 120 100 10 0 0 -"
    for i in 0 1 2 3; do echo "part $((1105 + i)) 3 0 $((25 * i)) 100 20 0 0 102 pm.png"; done
  } | wdd win_popup/win_popup.wdd
  local p a i id
  for p in $(seq 106 116); do
    a=$(back_id $p)
    echo "sbd 0 $a $((a + 1)) sb_a.png sb_track.png sb_b.png sb_thumb.png" | wdd "win_config/s$p.sbd"
  done
  { echo "part 105 1 0 0 800 600 0 0 0 -"
    echo "part 1199 2 0 0 800 600 0 0 105 win_config\\back.png"
    for p in $(seq 106 116); do echo "part $p 4 100 $((40 + 20 * (p - 106))) 120 12 0 0 105 win_config\\s$p.sbd"; done
    for i in "${!RADIOS[@]}"; do echo "part ${RADIOS[$i]} 3 $((40 * i + 5)) 500 30 20 0 0 105 cb.png"; done
  } | wdd win_config/win_config.wdd
  echo "sbd 1 1190 1191 sb_a.png sb_vtrack.png sb_b.png sb_vthumb.png" | wdd win_log/bar.sbd
  { echo "part 103 1 0 0 800 600 0 0 0 -"
    for id in $(seq 1109 1116); do echo "part $id 3 $((40 * (id - 1109) + 5)) 560 30 20 0 0 103 lb.png"; done
    echo "part 104 4 760 100 12 120 0 0 103 win_log\\bar.sbd"
  } | wdd win_log/win_log.wdd
}

# Save window 117 and load window 118, alike but for their backgrounds: folder buttons
# 1146-1154 along y 40, a row-button pair at the right of each of the five rows, page up and
# down, delete, rename, act and close along y 520, the list's scroll bar 1172.
FOLDER_X() { echo $((20 + 40 * ($1 - 1146))); }   # a folder button's left edge
ACTION_X() { echo $((100 + 50 * ($1 - 1168))); }  # delete, rename, act, close
ROW_TOP=(124 194 264 334 404)
windows_saveload() {
  button4 fb 30 20 806040 907050 $FOLDER_ON 303030
  button4 rb 20 20 6060A0 7070B0 $ROW_ON 303030
  button4 ab 40 20 4060C0 5070D0 2040A0 $ACT_OFF
  mkdir -p "$D/win_save" "$D/win_load"
  pic 800 600 $SAVEBG win_save/back.png
  pic 800 600 $LOADBG win_load/back.png
  echo "sbd 1 1192 1193 sb_a.png sb_vtrack.png sb_b.png sb_vthumb.png" | wdd win_save/bar.sbd
  local w id r
  for w in 117:win_save 118:win_load; do
    { echo "part ${w%%:*} 1 0 0 800 600 0 0 0 -"
      echo "part 1199 2 0 0 800 600 0 0 ${w%%:*} ${w#*:}\\back.png"
      for id in $(seq 1146 1154); do echo "part $id 3 $(FOLDER_X $id) 40 30 20 0 0 ${w%%:*} fb.png"; done
      for r in 0 1 2 3 4; do
        echo "part $((1156 + 2 * r)) 3 700 $((ROW_TOP[r] + 10)) 20 20 0 0 ${w%%:*} rb.png"
        echo "part $((1157 + 2 * r)) 3 700 $((ROW_TOP[r] + 40)) 20 20 0 0 ${w%%:*} rb.png"
      done
      echo "part 1166 3 745 100 40 20 0 0 ${w%%:*} ab.png"
      echo "part 1167 3 745 480 40 20 0 0 ${w%%:*} ab.png"
      for id in 1168 1169 1170 1171; do echo "part $id 3 $(ACTION_X $id) 520 40 20 0 0 ${w%%:*} ab.png"; done
      echo "part 1172 4 780 124 12 120 0 0 ${w%%:*} win_save\\bar.sbd"
    } | wdd "${w#*:}/${w#*:}.wdd"
  done
}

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
  # A press and release that reach the game in one batch count as no click: hold the button (the
  # wheel's notches are clicks of their own).
  local b=${3:-1}
  case $b in
    [123]) xdotool mousedown "$b"; sleep "${CLICK_HOLD:-0.15}"; xdotool mouseup "$b" ;;
    *) xdotool click "$b" ;;
  esac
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
# The game's 800 x 600 client area as a PNG file.
shot() { # FILE
  xwd -root -silent | convert xwd:- -crop "800x600+$OX+$OY" +repage "PNG24:$1" || fail "no screenshot"
}
# Colour statistics of a rectangle of a picture: "R G B" means in 0-255.
mean_rgb() { # FILE X Y W H
  convert "$1" -crop "$4x$5+$2+$3" +repage -resize 1x1\! -depth 8 -format "%[fx:int(255*r+0.5)] %[fx:int(255*g+0.5)] %[fx:int(255*b+0.5)]" info:
}
# The number of pixels of a rectangle that differ from the colour.
count_not() { # FILE X Y W H RRGGBB
  convert "$1" -crop "$4x$5+$2+$3" +repage -fill black -opaque "#$6" -fill white +opaque black \
    -format "%[fx:int(w*h*mean+0.5)]" info:
}

# Answers a box and waits until the game has it back: without a window manager Wine keeps the
# hidden box's X window for about 2 s, and the box's call returns only then; input before that
# goes to the box's loop, not to the game.
reply() { # KEY
  answer "$1"
  box_gone
}
box_gone() {
  local i
  for i in $(seq 1 50); do
    [ "$(xwininfo -root -children 2>/dev/null | grep '"marrowlight.exe"' | grep -vc 'Default IME')" -le 1 ] && return 0
    sleep 0.1
  done
  fail "the box's window did not go away"
}

# The recorded sound output: whether a click sets off anything but silence. The recording lags
# the game under load, so first wait until a sound already playing has reached the file and
# nothing but silence follows, then give the click's sound up to 5 s to arrive.
SOUND=$(dirname "$HOME")/sound-out.raw   # beside the display's home (scripts/wine-env.sh)
sound_size() { stat -c %s "$SOUND" 2>/dev/null || echo 0; }
sound_since() { # OFFSET: whether anything but silence was recorded after it
  [ "$(tail -c +$(($1 + 1)) "$SOUND" 2>/dev/null | tr -d '\000' | head -c 64 | wc -c)" -gt 0 ]
}
sound_quiet() {
  local i from calm=0
  for i in $(seq 1 50); do
    from=$(sound_size)
    sleep 0.2
    if sound_since "$from"; then calm=0; else calm=$((calm + 1)); fi
    [ "$calm" -ge 4 ] && return 0
  done
  fail "the recorded sound does not fall silent"
}
sound_after() { # CLICK-X CLICK-Y
  local from i
  sound_quiet
  from=$(sound_size)
  click "$1" "$2"
  for i in $(seq 1 25); do
    sound_since "$from" && return 0
    sleep 0.2
  done
  return 1
}

# A failure leaves the screen as it was in the work folder.
fail() {
  echo "FAIL: $*" >&2
  xwd -root -silent 2>/dev/null | convert xwd:- "PNG24:$WORK/failed-screen.png" 2>/dev/null || true
  game_kill
  exit 1
}
