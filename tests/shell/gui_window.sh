#!/usr/bin/env bash
# What a player sees at a normal start: the centred window with its caption, menu and 800x600
# client area, a screenshot of that size, the version box, and the close box ending the game
# through the ordered shutdown with its lines in REPORT.log.
source "$(dirname "$0")/gui-lib.sh"
G=$WORK/game
game_folder "$G"

game_start "$G/Marrowlight.exe"
probe wait 15000 || fail "the main window did not appear"
info=$(probe info)
echo "$info" | sed 's/^/   /'
field() { echo "$info" | sed -n "s/^$1=//p"; }
[ "$(field caption)" = Marrowlight ] || fail "caption"
[ "$(field iconic)" = 0 ] || fail "the window starts minimised"

# The display device attaches the menu; the window has room for it from the start.
menu_h=19
if [ "$(field menu)" = 1 ]; then
  [ "$(field client)" = 800x600 ] || fail "client area $(field client), want 800x600 under the menu"
  echo "$info" | grep -qF 'menu0=ファイル(&F)' || fail "menu ファイル"
  echo "$info" | grep -qF 'menu0.0=40009 タイトル画面へ戻る(&R)' || fail "menu item 40009"
  echo "$info" | grep -qF 'menu0.2=40002 終了(&X) Alt+F4' || fail "menu item 40002"
  echo "$info" | grep -qF 'menu1.0=40001 スクリーンモード切り替え(&T) Alt+Enter' || fail "menu item 40001"
  echo "$info" | grep -qF 'menu1.1=40007 システム環境設定(&S)' || fail "menu item 40007"
  echo "$info" | grep -qF 'menu2.0=40003 バージョン情報(&A)' || fail "menu item 40003"
  shot_h=600
else
  note "no display device yet: no menu bar, its room is client area"
  [ "$(field client)" = "800x$((600 + menu_h))" ] || fail "client area $(field client)"
  shot_h=$((600 + menu_h))
fi
# Centred on the 1024x768 screen.
read -r wx wy ww wh < <(field window | tr ',x' '  ')
screen=$(field screen)
sw=${screen%x*}; sh=${screen#*x}
[ "$wx" = $(((sw - ww) >> 1)) ] && [ "$wy" = $(((sh - wh) >> 1)) ] || fail "not centred: $(field window)"

# A screenshot of the window's X drawable: the client area.
xid=$(xdotool search --name '^Marrowlight$' | head -1)
import -window "$xid" "$WORK/window.png"
size=$(identify -format '%wx%h' "$WORK/window.png")
note "screenshot $WORK/window.png: $size"
[ "$size" = "800x$shot_h" ] || fail "screenshot size $size"

# The version box (menu 40003), after the quiet first second.
sleep 1.2
probe post 0x0111 40003 0 || fail "post 40003"
expect_box "バージョン情報" "Marrowlight" "version 1.01"
answer Return

# The close box.
probe post 0x0010 0 0 || fail "post WM_CLOSE"
if [ "$(field menu)" = 1 ]; then
  expect_box "本当に終了しますか？"
  answer y
fi
game_wait_exit 20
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
required=("コンフィグデータを保存しています。" "システム環境設定データを保存しています。"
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
[ "$(echo "$report" | tail -1)" = "システムは正常に終了しました。" ] || fail "no closing line at the end"
[ "$(echo "$report" | grep -cxF "システムは正常に終了しました。")" = 1 ] || fail "closing line not once"
[ -f "$G/Save/CONFIG.INI" ] && [ -f "$G/Save/SYSCONFIG.INI" ] || fail "settings not saved"
[ ! -s "$G/ERRORLOG.TXT" ] || fail "ERRORLOG.TXT: $(log_text "$G/ERRORLOG.TXT")"
echo "PASS"
