#!/usr/bin/env bash
# What a player sees at a normal start: the centred window with its caption, menu and 800x600
# client area, a screenshot of that size, the version box, and the close box ending the game
# through the ordered shutdown with its lines in REPORT.log.
source "$(dirname "$0")/gui-lib.sh"
G=$WORK/game
game_folder "$G"

game_start "$G/Marrowlight.exe"
probe ready 45000 || fail "the main window did not appear"
info=$(probe info)
echo "$info" | sed 's/^/   /'
field() { echo "$info" | sed -n "s/^$1=//p"; }
[ "$(field caption)" = Marrowlight ] || fail "caption"
[ "$(field iconic)" = 0 ] || fail "the window starts minimised"

# The display device attaches the menu (its items are checked in-process by test_shell_window:
# menus belong to their process).
[ "$(field menu)" = 1 ] || fail "no menu bar"
[ "$(field client)" = 800x600 ] || fail "client area $(field client), want 800x600 under the menu"
# Centred on the 1024x768 screen.
read -r wx wy ww wh < <(field window | tr ',x' '  ')
screen=$(field screen)
sw=${screen%x*}; sh=${screen#*x}
[ "$wx" = $(((sw - ww) >> 1)) ] && [ "$wy" = $(((sh - wh) >> 1)) ] || fail "not centred: $(field window)"

# A screenshot of the client area, cut from the screen where the window says it is.
read -r ox oy < <(field origin | tr ',' ' ')
import -window root -crop "800x600+$ox+$oy" +repage "$WORK/window.png"
size=$(identify -format '%wx%h' "$WORK/window.png")
note "screenshot $WORK/window.png: $size"
[ "$size" = 800x600 ] || fail "screenshot size $size"
xid=$(xdotool search --name '^Marrowlight$' | head -1)

# The version box (menu 40003), after the quiet first second.
sleep 1.2
probe post 0x0111 40003 0 || fail "post 40003"
expect_box "バージョン情報" "Marrowlight" "version 1.01"
# Centred over the client area.
read -r bx by bw bh < <(echo "$BOX_OUT" | sed -n 's/^rect=//p' | tr ',x' '  ')
read -r ox oy < <(field origin | tr ',' ' ')
[ "$bx" = $((ox + ((800 - bw) >> 1))) ] && [ "$by" = $((oy + ((600 - bh) >> 1))) ] \
  || fail "the version box is not centred over the client area"
answer Return

# Esc asks whether to quit: No goes on; the menu's exit asks again: Yes ends the game.
xdotool windowfocus "$xid" 2>/dev/null || true
xdotool key Escape
expect_box "本当に終了しますか？"
answer n
probe ready 15000 || fail "No did not go on"
probe post 0x0111 40002 0 || fail "post 40002"
expect_box "本当に終了しますか？"
answer y
game_wait_exit 40
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"

report=$(log_text "$G/REPORT.log")
echo "$report" | sed 's/^/   log: /'
# CleanupApp's lines in their order (the steps of subsystems not built yet are absent), then
# the closing line of the message loop, once.
order=(
  "コンフィグウインドウで作成されている可能性があるオブジェクトを破棄しています。"
  "パーティクルを破棄しています。"
  "ウェブブラウザを破棄しています。"
  "背景アニメーションフレームデータを破棄しています。"
  "セーブファイルリストを破棄しています。"
  "メッセージスキップデータを保存しています。"
  "コンフィグデータを保存しています。"
  "システム環境設定データを保存しています。"
  "<GameCleanup>を開始します。"
  "<GameCleanup>は完了しました。"
  "ムービー管理のインスタンスを破棄しています。"
  "入力管理のインスタンスを破棄しています。"
  "サウンドの解放中です。"
  "オブジェクトウインドウを破棄しています。"
  "選択肢を破棄しています。"
  "レイヤー構造を破棄しています。"
  "グラフィックのアーカイブファイルを解放しています。"
  "サウンドのアーカイブファイルを解放しています。"
  "サーフェス管理のインスタンスを破棄しています。"
  "描画関係のインスタンスを破棄しています。"
  "メニューを破棄しています。"
  "VORBIS.ACMを破棄しています。"
)
required=("コンフィグウインドウで作成されている可能性があるオブジェクトを破棄しています。" "コンフィグデータを保存しています。" "システム環境設定データを保存しています。"
  "<GameCleanup>を開始します。" "<GameCleanup>は完了しました。"
  "入力管理のインスタンスを破棄しています。" "グラフィックのアーカイブファイルを解放しています。"
  "サウンドのアーカイブファイルを解放しています。" "メニューを破棄しています。" "VORBIS.ACMを破棄しています。")
steps=$(echo "$report" | sed -n 's/^\[CleanupApp\]: //p')
for r in "${required[@]}"; do
  [ "$(echo "$steps" | grep -cxF -- "$r")" = 1 ] || fail "REPORT.log lacks (or repeats) [CleanupApp]: $r"
done
pos=-1
while IFS= read -r s; do
  idx=-1
  for i in "${!order[@]}"; do [ "${order[$i]}" = "$s" ] && idx=$i; done
  [ "$idx" -ge 0 ] || fail "unknown CleanupApp line: $s"
  [ "$idx" -gt "$pos" ] || fail "CleanupApp line out of order: $s"
  pos=$idx
done <<< "$steps"
# GameCleanup's lines lie between the two lines of step 9, each release between its pair.
game_order=("背景バッファを解放しています。" "背景バッファを解放しました。"
  "キャラクタバッファを解放しています。" "キャラクタバッファを解放しました。"
  "ボイスバッファを解放しています。" "ボイスバッファを解放しました。"
  "ＳＥバッファを解放しています。" "ＳＥバッファを解放しました。"
  "ＢＧＭバッファを解放しています。" "ＢＧＭバッファを解放しました。")
inner=$(echo "$report" | sed -n '/^\[CleanupApp\]: <GameCleanup>を開始します。$/,/^\[CleanupApp\]: <GameCleanup>は完了しました。$/p' \
  | sed '1d;$d' | grep -Ev '^\[(CSoundBuffer|voicebuf_Cleanup|sebuf_Cleanup|bgmbuf_Cleanup)\]: ' || true)
pos=-1
while IFS= read -r s; do
  [ -n "$s" ] || continue
  t=${s#\[GameCleanup\]: }
  [ "$t" != "$s" ] || fail "a foreign line inside GameCleanup: $s"
  idx=-1
  for i in "${!game_order[@]}"; do [ "${game_order[$i]}" = "$t" ] && idx=$i; done
  [ "$idx" -gt "$pos" ] || fail "GameCleanup line out of order or unknown: $t"
  pos=$idx
done <<< "$inner"
[ $(((pos + 1) % 2)) = 0 ] || fail "GameCleanup ends between the two lines of a release"
[ "$(echo "$report" | tail -1)" = "システムは正常に終了しました。" ] || fail "no closing line at the end"
[ "$(echo "$report" | grep -cxF "システムは正常に終了しました。")" = 1 ] || fail "closing line not once"
[ -f "$G/Save/CONFIG.INI" ] && [ -f "$G/Save/SYSCONFIG.INI" ] || fail "settings not saved"
[ ! -s "$G/ERRORLOG.TXT" ] || fail "ERRORLOG.TXT: $(log_text "$G/ERRORLOG.TXT")"
echo "PASS"
