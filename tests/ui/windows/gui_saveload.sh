#!/usr/bin/env bash
# Saving and loading in the running game, through the pointer and the keyboard only: the
# message window's menu button and a right click open the pop-up menu; its save button the save
# window, where a folder button and a row are picked and the act button saves (the row then
# shows the scene's thumbnail, the date and the title), the rename button's comment dialog
# renames, act on a used slot asks before overwriting and the delete button asks before
# deleting. The configuration window's music slider changes the playing music's loudness at once
# (in the recorded sound output) and its colour sliders the sample. Esc quits; after a restart
# the load window lists what is on disk and loading a slot restores the screen pixel for pixel,
# the music and the message; the menu bar's return to title starts the script again, and closes
# the web browser when it is open.
# Arguments: WIN_BIN WORK (as the shell's GUI tests).
source "$(dirname "$0")/../../program/gui-lib.sh"
source "$(dirname "$0")/gui-windows.sh"
bash "$(dirname "$0")/../../../program/BrowserBarPicture.sh" "$WORK/BROWSER.png"
windows_game_folder "BROWSER.png=$(win_path "$WORK/BROWSER.png")"
windows_common
windows_saveload
CLICK_HOLD=0.3   # a save or a box can hold a frame up for a while

# The scene: a background of a red left and a blue right half, and a loud square wave for music.
RED=C02020 BLUE=2040C0
convert -size 800x600 xc:"#$RED" -fill "#$BLUE" -draw "rectangle 400,0 799,599" "PNG24:$D/BG.PNG" ||
  fail "cannot draw BG.PNG"
mkdir -p "$G/bgm"
# Long, because the recorded output runs ahead of the clock here (about four times).
probe wav 120000 "$(win_path "$G/bgm/tone.bgm")" || fail "cannot write tone.bgm"
cat > "$WORK/main.yxs" <<'YX'
label main
  resume                         ; a load goes on from here at the saved message
  sysSetSaveEnable 1
  uiShow 100, 1                  ; the message window and its buttons
  msgPut "はじめ\\p\\l"
  bgLoad 0, "BG.PNG", 0
  bgmLoad 0, "tone.bgm"
  bgmPlay 0
  msgPut "海のそば\\p\\l"
  msgPut "二番目のページ\\p\\l"
  msgPut "三番目\\p\\l"
idle:
  host 4
  jmp idle
YX
"$TOOLS/yxasm" "$WORK/main.yxs" -o "$WORK/main.YX" >/dev/null || fail "cannot assemble main.YX"
"$TOOLS/scrarc" pack "$D/SCR.ARC" "$WORK/main.YX" >/dev/null || fail "cannot write SCR.ARC"

F3=$G/Save/Folder03
sjis() { printf '%s' "$1" | iconv -f UTF-8 -t CP932; }
# The title stored in a save file (64 bytes at 24, up to the first NUL), as UTF-8.
file_title() { dd if="$1" bs=1 skip=24 count=64 status=none 2>/dev/null | tr -d '\000' | iconv -f CP932 -t UTF-8; }
# Waits up to 5 s for the save file's title.
expect_title() { # FILE WANT WHAT
  local i
  for i in $(seq 1 50); do [ "$(file_title "$1")" = "$2" ] && return 0; sleep 0.1; done
  fail "$3: the title on disk is \"$(file_title "$1")\", not \"$2\""
}
S=$WORK/shots
mkdir -p "$S"
THUMB_X=$((389 + 10))
# Row R of the list as a player sees it: its thumbnail (left and right half), date and title.
row_check() { # FILE ROW used|empty WHAT
  local f=$1 top=${ROW_TOP[$2]} tx=$THUMB_X rgb r g b
  if [ "$3" = empty ]; then
    [ "$(count_not "$f" $tx $((top + 4)) 80 60 $SAVEBG)" = 0 ] || fail "$4: row $2 shows a thumbnail"
    [ "$(count_not "$f" $((389 + 98)) $((top + 48)) 200 14 $SAVEBG)" = 0 ] || fail "$4: row $2 shows a title"
    return 0
  fi
  read -r r g b <<<"$(mean_rgb "$f" $((tx + 4)) $((top + 10)) 30 48)"
  [ "$r" -gt 150 ] && [ "$b" -lt 90 ] || fail "$4: the thumbnail's left half is not red ($r $g $b)"
  read -r r g b <<<"$(mean_rgb "$f" $((tx + 46)) $((top + 10)) 30 48)"
  [ "$b" -gt 150 ] && [ "$r" -lt 90 ] || fail "$4: the thumbnail's right half is not blue ($r $g $b)"
  [ "$(count_not "$f" $((389 + 98)) $((top + 48)) 200 14 $SAVEBG)" -gt 20 ] || fail "$4: row $2 shows no title"
}
region_same() { # FILE1 FILE2 X Y W H
  [ "$(compare -metric AE "$1[$5x$6+$3+$4]" "$2[$5x$6+$3+$4]" null: 2>&1)" = 0 ]
}
# Loudness of what is played from now on: the mean absolute sample, in ten-thousandths of full
# scale, of a quarter second of the recorded output (Wine's DirectSound writes 32-bit float
# stereo at 44100 Hz, in bursts) after an eighth of a second that may still be mixed from before.
SKIP_BYTES=44100 TAKE_BYTES=88200
loudness() {
  local from i now
  from=$(stat -c %s "$SOUND" 2>/dev/null || echo 0)
  for i in $(seq 1 100); do
    sleep 0.1
    now=$(stat -c %s "$SOUND" 2>/dev/null || echo 0)
    if [ "$now" -lt "$from" ]; then from=0; fi           # the device was opened again
    if [ $((now - from)) -ge $((SKIP_BYTES + TAKE_BYTES)) ]; then break; fi
  done
  dd if="$SOUND" iflag=skip_bytes,count_bytes skip=$((from + SKIP_BYTES)) count=$TAKE_BYTES status=none |
    od -An -v -tf4 -w4 |
    awk '{ s += ($1 < 0 ? -$1 : $1); n++ } END { printf "%d\n", n ? 10000 * s / n : -1 }'
}
silent() { local l; l=$(loudness); [ "$l" -ge 0 ] && [ "$l" -lt 5 ]; }
act() { click $(($(ACTION_X "$1") + 20)) 530; }
row() { click 500 $((ROW_TOP[$1] + 30)); }

# --- first run ------------------------------------------------------------------------------------
game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "the main window did not appear"
find_origin
sleep 1
click 400 300                                  # past the first message: the scene and its music
expect_pixel 100 100 $RED "the background did not appear"

note "the configuration window: the music slider changes the music's loudness at once"
click 300 200 3
expect_pixel 310 260 $PM "the right click did not open the pop-up menu"
click 310 285                                  # 1108
expect_pixel 130 46 $TRACK "the configuration window did not open"
loud=$(loudness)
[ "$loud" -gt 100 ] || fail "the music is not heard before the slider moves ($loud)"
for i in 1 2 3 4 5; do click 105 226; done     # 1139: music volume down to 0
quiet=$(loudness)
[ "$quiet" -ge 0 ] && [ "$quiet" -lt $((loud / 20)) ] || fail "the music volume at 0 is not silent: $quiet against $loud"
for i in 1 2 3 4 5; do click 215 226; done     # 1140: back to position 5
back=$(loudness)
[ "$back" -gt $((loud / 2)) ] || fail "the music did not come back: $back against $loud"
echo "   loudness: $loud, at 0: $quiet, back: $back"

note "the colour sliders colour the sample"
sample_max() { convert "$1" -crop 60x30+141+323 +repage -format "%[fx:int(255*maxima.r+0.5)] %[fx:int(255*maxima.g+0.5)] %[fx:int(255*maxima.b+0.5)]" info:; }
near() { [ "$1" -ge $(($2 - 6)) ] && [ "$1" -le $(($2 + 3)) ]; }
shot "$S/sample1.png"
read -r r g b <<<"$(sample_max "$S/sample1.png")"
near "$r" 51 && near "$g" 102 && near "$b" 153 || fail "the sample is not in the read-text colour (51 102 153): $r $g $b"
for i in 1 2 3; do click 215 86; done          # 1122: red up to 204
click 105 106                                  # 1123: green down to 51
sleep 0.5
shot "$S/sample2.png"
read -r r g b <<<"$(sample_max "$S/sample2.png")"
near "$r" 204 && near "$g" 51 && near "$b" 153 || fail "the sample did not take the sliders' colour (204 51 153): $r $g $b"
# Read text in white, as unread text is: the message after the load (read by then) looks as it did.
click 215 86; for i in 1 2 3 4; do click 215 106; done; for i in 1 2; do click 215 126; done
sleep 0.5
shot "$S/sample3.png"
read -r r g b <<<"$(sample_max "$S/sample3.png")"
near "$r" 255 && near "$g" 255 && near "$b" 255 || fail "the sample is not white (255 255 255): $r $g $b"
click 300 200 3
expect_pixel 130 46 $TRACK not "a right click did not close the configuration window"

note "the message window's button opens the pop-up menu, its save button the save window"
shot "$S/scene1.png"
click 615 570
expect_pixel 560 400 $PM "the menu button did not open the pop-up menu at (550, 390)"
click 600 420                                  # 1106: save
expect_pixel 10 10 $SAVEBG "the save button did not open the save window"
expect_pixel $(($(FOLDER_X 1146) + 15)) 50 $FOLDER_ON "Folder01 is not shown selected"
shot "$S/open.png"
for r in 0 1 2 3 4; do row_check "$S/open.png" $r empty "a new game's save window"; done

note "Folder03, row 1, act: the row shows thumbnail, date and title; the file is on disk"
click $(($(FOLDER_X 1148) + 15)) 50
expect_pixel $(($(FOLDER_X 1148) + 15)) 50 $FOLDER_ON "the Folder03 button is not shown selected"
expect_pixel $(($(FOLDER_X 1146) + 15)) 50 $FOLDER_ON not "Folder01 still looks selected"
row 1
expect_pixel 710 $((ROW_TOP[1] + 20)) $ROW_ON "row 1 is not shown selected"
expect_pixel $(($(ACTION_X 1168) + 20)) 530 $ACT_OFF "delete is usable on an empty slot"
act 1170
expect_title "$F3/save01.dat" 海のそば "act into Folder03, slot 1"
[ "$(stat -c %s "$F3/ss01.dat")" = 14454 ] || fail "no 80 x 60 thumbnail file"
read -r r g b <<<"$(mean_rgb "bmp:$F3/ss01.dat" 5 5 30 50)"
[ "$r" -gt 150 ] && [ "$b" -lt 90 ] || fail "the thumbnail file's left half is not red ($r $g $b)"
sleep 0.5
shot "$S/saved.png"
row_check "$S/saved.png" 1 used "after the save"
row_check "$S/saved.png" 0 empty "after the save"
region_same "$S/open.png" "$S/saved.png" 487 $((ROW_TOP[1] + 28)) 200 14 && fail "row 1's date did not change"
expect_pixel $(($(ACTION_X 1168) + 20)) 530 $ACT_OFF not "delete is not usable on a used slot"

note "rename: the comment dialog takes a new title by the keyboard"
act 1169
expect_box "コメントを入力してください"
rect=$(echo "$BOX_OUT" | sed -n 's/^rect=//p' | head -n1)
IFS=',x' read -r bx by bw bh <<<"$rect"
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2))
xdotool key End shift+Home
xdotool type --delay 80 "Bay 7"
xdotool key Return
box_gone
expect_title "$F3/save01.dat" "Bay 7" "the comment dialog"
sleep 0.5
shot "$S/renamed.png"
region_same "$S/saved.png" "$S/renamed.png" 487 $((ROW_TOP[1] + 48)) 200 14 && fail "row 1 still shows the old title"
act 1171
expect_pixel 10 10 $SAVEBG not "close did not close the save window"
shot "$S/closed.png"
region_same "$S/scene1.png" "$S/closed.png" 0 0 800 600 || fail "the scene is not as before after the save window closed"

note "the next page; a right click, save: the window opens where the last save was"
click 400 300
sleep 1.5
shot "$S/scene2.png"
click 300 200 3
expect_pixel 310 260 $PM "the right click did not open the pop-up menu"
click 310 235                                  # 1106
expect_pixel 10 10 $SAVEBG "the save button did not open the save window"
expect_pixel $(($(FOLDER_X 1148) + 15)) 50 $FOLDER_ON "the save window does not open on Folder03"
expect_pixel 710 $((ROW_TOP[1] + 20)) $ROW_ON "the save window does not open on row 1"
row 2
act 1170
expect_title "$F3/save02.dat" 二番目のページ "act into slot 2"

note "act on a used slot asks first: No keeps it, Yes overwrites"
row 1
act 1170
expect_box "上書きしてよろしいですか？"
reply Return                                   # No is the default
sleep 0.5
[ "$(file_title "$F3/save01.dat")" = "Bay 7" ] || fail "No overwrote slot 1"
act 1170
expect_box "上書きしてよろしいですか？"
reply y
expect_title "$F3/save01.dat" 二番目のページ "Yes to the overwrite question"

note "delete asks first: No keeps the slot, Yes deletes it"
row 2
act 1168
expect_box "本当に削除してよろしいですか？"
reply n
[ -f "$F3/save02.dat" ] || fail "No deleted slot 2"
act 1168
expect_box "本当に削除してよろしいですか？"
reply y
for i in $(seq 1 50); do [ -e "$F3/save02.dat" ] || break; sleep 0.1; done
[ ! -e "$F3/save02.dat" ] || fail "Yes did not delete slot 2"
# The list is drawn again after the file is gone: on a loaded machine that may take a few frames.
for i in $(seq 1 25); do
  shot "$S/deleted.png"
  [ "$(count_not "$S/deleted.png" $THUMB_X $((ROW_TOP[2] + 4)) 80 60 $SAVEBG)" = 0 ] && break
  sleep 0.2
done
row_check "$S/deleted.png" 2 empty "after the delete"
row_check "$S/deleted.png" 1 used "after the delete"
click 300 200 3
expect_pixel 10 10 $SAVEBG not "a right click did not close the save window"

note "Esc asks whether to quit; Yes quits"
key Escape
expect_box "本当に終了しますか？"
answer y
game_wait_exit 40
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"

# --- the restart: the list from disk, and the load ------------------------------------------------
game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "the main window did not appear (restart)"
find_origin
sleep 1.5
silent || fail "music plays before the load"
note "the load window lists what is on disk; act loads the slot"
click 300 200 3
click 310 260                                  # 1107: load
expect_pixel 10 10 $LOADBG "the load button did not open the load window"
expect_pixel $(($(FOLDER_X 1148) + 15)) 50 $FOLDER_ON "the load window does not open on the saving folder"
sleep 0.5
shot "$S/load.png"
SAVEBG=$LOADBG row_check "$S/load.png" 1 used "the load window after a restart"
SAVEBG=$LOADBG row_check "$S/load.png" 2 empty "the load window after a restart"
row 2
act 1170                                       # an empty slot: nothing
sleep 0.5
expect_pixel 10 10 $LOADBG "act on an empty slot closed the load window"
row 1
act 1170
expect_pixel 10 10 $LOADBG not "act did not close the load window"
probe nobox || fail "the load showed a box: $(probe box 100)"
sleep 2
shot "$S/loaded.png"
region_same "$S/scene2.png" "$S/loaded.png" 0 0 800 600 ||
  fail "the loaded screen differs from the one at the save ($(compare -metric AE "$S/scene2.png" "$S/loaded.png" null: 2>&1) pixels)"
[ "$(loudness)" -gt 100 ] || fail "the music does not play after the load"
log_text "$G/ERRORLOG.TXT" | sed 's/^/   error log: /'

note "the menu bar's return to title: the question, then the script from its start"
return_to_title() {
  xdotool mousemove $((OX + 20)) $((OY - 10)) click 1
  sleep 0.5
  xdotool mousemove $((OX + 40)) $((OY + 10)) click 1
  expect_box "本当によろしいですか？"
  reply y
}
return_to_title
expect_pixel 100 100 000000 "the return to title did not start the script again"
sleep 1
silent || fail "the music plays on after the return to title"

note "with the web browser open the return to title closes it, and the game runs on"
browser_open() { media children | grep '^AtlAxWin71 ' >/dev/null; }
probe post 0x0111 1025 0 || fail "post 1025"   # as the script's web command opens it
for i in $(seq 1 50); do browser_open && break; sleep 0.1; done
browser_open || fail "the browser did not open"
return_to_title
for i in $(seq 1 50); do browser_open || break; sleep 0.1; done
browser_open && fail "the return to title left the browser open"
click 300 200 3
expect_pixel 310 260 $PM "after the return the right click opens no pop-up menu: the frames do not run"
click 700 100
expect_pixel 310 260 $PM not "the pop-up menu did not close"
quit_game
[ "$GAME_RC" = 0 ] || fail "restart: exit code $GAME_RC"
echo "PASS"
