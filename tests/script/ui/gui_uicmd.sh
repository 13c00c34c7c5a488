#!/usr/bin/env bash
# The user-interface object, movie and web commands in the running game, driven like a player:
# a movie made by ffmpeg plays to its end and the script goes on; a missing movie fails with its
# error-log line and the script goes on; a longer movie stops at a click; a local page opens the
# browser window and the script waits until its bar closes it; a script window with a button the
# script added shows the button under the pointer in its hover picture, and a click lets the
# script close the window. Each step of the script writes a variable file when it is reached.
source "$(dirname "$0")/../../program/gui-lib.sh"
SRC=$(cd "$(dirname "$0")/../../.." && pwd)
TOOLS=${ML_HOST_TOOLS:?}
G=$WORK/game
game_folder "$G"

# The movies, made now.
mkdir -p "$G/Movie"
movie() { # NAME SECONDS
  ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=320x240:rate=25" -f lavfi -i "sine=frequency=440:sample_rate=44100" \
    -t "$2" -c:v mpeg1video -c:a mp2 -f mpeg "$G/Movie/$1.mpg" || fail "ffmpeg $1"
}
movie tiny 3
movie long 30

# The browser's bar picture and a local page.
bash "$SRC/program/BrowserBarPicture.sh" "$WORK/BROWSER.png"
probe arc "$(win_path "$G/Data/GRP.ARC")" "BROWSER.png=$(win_path "$WORK/BROWSER.png")" "${GLYPH_ENTRIES[@]}" >/dev/null \
  || fail "cannot write GRP.ARC"
mkdir -p "$G/Html"
printf '<html><body>page</body></html>\n' > "$G/Html/index.html"

# A full-screen frame as the script's window, and a button of four 120x40 cells (normal red,
# hover green, then blue and grey) with its 1-bit mask, as loose files of the Data folder.
mkdir -p "$G/Data/menu"
printf 'part 700 1 0 0 800 600 0 0 0 -\n' > "$WORK/menu.txt"
"$TOOLS/wddtool" "$WORK/menu.txt" "$G/Data/menu/menu.wdd" || fail "wddtool"
convert -size 120x40 xc:'#C03030' xc:'#30C030' xc:'#3030C0' xc:'#808080' -append \
  -define png:color-type=2 -depth 8 "PNG24:$G/Data/btn.png" || fail "convert"
python3 - "$G/Data/btn_i.bmp" <<'PY' || fail "mask"
import struct, sys
w, h = 120, 40
stride = ((w + 31) // 32) * 4
bits = b'\xff' * (w // 8) + b'\x00' * (stride - w // 8)
pixels = bits * h
head = struct.pack('<2sIHHI', b'BM', 14 + 40 + 8 + len(pixels), 0, 0, 14 + 40 + 8)
info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 1, 0, len(pixels), 0, 0, 2, 0)
open(sys.argv[1], 'wb').write(head + info + b'\x00\x00\x00\x00\xff\xff\xff\x00' + pixels)
PY

cat > "$WORK/main.txt" <<'YXS'
label main
  moviePlay "tiny"
  mov v30, 1
  varSaveFile "s1.dat", 30, 1
  moviePlay "missing"
  mov v30, 2
  varSaveFile "s2.dat", 30, 1
  moviePlay "long"
  mov v30, 3
  varSaveFile "s3.dat", 30, 1
  webOpen 0, "index.html"
  mov v30, 4
  varSaveFile "s4.dat", 30, 1
  uiOpenByName "menu\\menu.wdd", 0, 0
  mov v20, r64
  uiAddChild 700, 5, 300, 250, "btn.png"
  varSaveFile "s5.dat", 20, 1
  Click
  uiClose 700
  varSaveFile "s6.dat", 20, 1
idle:
  host 4
  jmp idle
YXS
"$TOOLS/yxasm" "$WORK/main.txt" -o "$WORK/main.YX" >/dev/null || fail "yxasm"
"$TOOLS/scrarc" pack "$G/Data/SCR.ARC" "$WORK/main.YX" >/dev/null || fail "scrarc"

# Waits until the step's file exists; prints its first value (little-endian int16).
reached() { # NAME SECONDS
  local i
  for i in $(seq 1 $(($2 * 10))); do
    if [ -s "$G/$1" ]; then
      od -An -t d2 -N2 "$G/$1" | tr -d ' '
      return 0
    fi
    sleep 0.1
  done
  return 1
}

game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "the main window did not appear"
info=$(probe info)
read -r ox oy < <(echo "$info" | sed -n 's/^origin=//p' | tr ',' ' ')

# The first movie: the script waits while it plays, then goes on.
v=$(reached s1.dat 30) || fail "the script did not go on after the movie"
[ "$v" = 1 ] || fail "s1 holds $v"
note "a movie played and the script went on"

v=$(reached s2.dat 10) || fail "the script stopped at the missing movie"
log_text "$G/ERRORLOG.TXT" | grep -F "ムービー：missing の再生に失敗しました。" >/dev/null || fail "no error-log line for the missing movie"
note "a missing movie failed with its error-log line"

# The long movie: a click into the picture stops it. Its window can take a while under load,
# and a probe that Wine did not start is only asked again.
for i in $(seq 1 200); do
  kids=$(media children) || kids=
  echo "$kids" | grep 'size=800x600 visible=1' >/dev/null && break
  sleep 0.1
done
echo "$kids" | sed 's/^/   child: /'
echo "$kids" | grep 'size=800x600 visible=1' >/dev/null || fail "the long movie's picture did not appear"
[ -s "$G/s3.dat" ] && fail "the script went on while the long movie played"
sleep 1
xdotool mousemove $((ox + 400)) $((oy + 300)) click 1
v=$(reached s3.dat 10) || fail "the click did not stop the movie"
note "a click stopped the long movie"

# The local page: the browser window over the picture; the script waits until it is closed.
for i in $(seq 1 100); do
  media children | grep '^BrowserBtnWindow ' >/dev/null && break
  sleep 0.1
done
media children | grep '^AtlAxWin71 .*visible=1' >/dev/null || fail "no browser window for the local page"
sleep 0.5
[ -s "$G/s4.dat" ] && fail "the script went on while the browser was open"
media click 1001 || fail "no first button on the browser's bar"
v=$(reached s4.dat 10) || fail "the script did not go on after the browser closed"
note "a local page opened the browser; its bar closed it and the script went on"

# The script window and its button.
v=$(reached s5.dat 10) || fail "the script window was not opened"
[ "$v" = 700 ] || fail "uiOpenByName gave $v, want 700"
pixel() { # X Y: the colour at the client point
  import -window root -crop "1x1+$((ox + $1))+$((oy + $2))" +repage -depth 8 -format '%[hex:p{0,0}]' info: 2>/dev/null | cut -c1-6
}
shot() { import -window root -crop "800x600+$ox+$oy" +repage "$WORK/window.png"; }
bx=$((300 + 60)); by=$((250 + 20))
xdotool mousemove $((ox + 100)) $((oy + 100))
for i in $(seq 1 50); do [ "$(pixel $bx $by)" = C03030 ] && break; sleep 0.1; done
[ "$(pixel $bx $by)" = C03030 ] || { shot; fail "the button is not drawn at (300, 250): $(pixel $bx $by), see $WORK/window.png"; }
xdotool mousemove $((ox + bx)) $((oy + by))
for i in $(seq 1 50); do [ "$(pixel $bx $by)" = 30C030 ] && break; sleep 0.1; done
[ "$(pixel $bx $by)" = 30C030 ] || { shot; fail "the button does not show its hover picture under the pointer: $(pixel $bx $by), see $WORK/window.png"; }
note "the added button is drawn and follows the pointer"
# A player's press: a button-up in the same batch as the down clears it before any frame sees it.
xdotool mousedown 1; sleep 0.1; xdotool mouseup 1
v=$(reached s6.dat 10) || fail "the script did not go on after the click"
for i in $(seq 1 50); do [ "$(pixel $bx $by)" != 30C030 ] && break; sleep 0.1; done
[ "$(pixel $bx $by)" != 30C030 ] || fail "the button is still drawn after uiClose"
note "the click let the script close its window"

quit_game
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
echo "PASS"
