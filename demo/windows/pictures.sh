#!/usr/bin/env bash
# Draws the pictures of the demo's windows with ImageMagick and the IPA Gothic font, and their
# buttons' hit masks with wddtool. A button is four stacked cells of one size: normal, under the
# pointer, selected (the game locks it so: pressed, the chosen folder or radio button) and
# disabled; its mask NAME_i.bmp marks every pixel of one cell.
#   OUT/grp/   pictures and masks for GRP.ARC (NAME.PNG, NAME_i.bmp)
#   OUT/loose/ files the game reads by a folder path: win_config\FONT.png (the read-text sample)
# Usage: pictures.sh OUT TOOLS   (TOOLS: the folder of the native tools)
set -euo pipefail
out=$1
tools=$2
grp=$out/grp
mkdir -p "$grp" "$out/loose/win_config"
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
[ -f "$font" ] || font=$(fc-match -f '%{file}' 'IPAGothic')

# One cell: W H BACKGROUND TEXT-COLOUR LABEL POINTS OUT
cell() {
  convert -size "$1x$2" xc:"$3" -fill none -stroke '#ffffff40' -draw "rectangle 0,0 $(($1 - 1)),$(($2 - 1))" \
    -stroke none -font "$font" -pointsize "$6" -fill "$4" -gravity center -annotate +0+0 "$5" "$7"
}
# A button: NAME W H LABEL [POINTS [light]] (light: pale cells, for the save list's dark text)
button() {
  local name=$1 w=$2 h=$3 label=$4 pt=${5:-$(($3 * 3 / 5))}
  if [ "${6:-}" = light ]; then
    cell "$w" "$h" '#c8d0e0' black "$label" "$pt" "$out/c0.png"
    cell "$w" "$h" '#e4ecfc' black "$label" "$pt" "$out/c1.png"
    cell "$w" "$h" '#f0d090' black "$label" "$pt" "$out/c2.png"
    cell "$w" "$h" '#909090' '#505050' "$label" "$pt" "$out/c3.png"
  else
    cell "$w" "$h" '#24345a' white "$label" "$pt" "$out/c0.png"
    cell "$w" "$h" '#4a6cb0' white "$label" "$pt" "$out/c1.png"
    cell "$w" "$h" '#d09830' '#201000' "$label" "$pt" "$out/c2.png"
    cell "$w" "$h" '#383838' '#808080' "$label" "$pt" "$out/c3.png"
  fi
  convert "$out"/c[0-3].png -append -depth 8 "PNG24:$grp/$name.PNG"
  "$tools/wddtool" -m "$w" "$h" "$grp/${name}_i.bmp" >/dev/null
  rm -f "$out"/c[0-3].png
}
# A plain picture: NAME W H COLOUR
plain() { convert -size "$2x$3" xc:"$4" -depth 8 "PNG24:$grp/$1.PNG"; }
# A translucent panel with labels: NAME W H COLOUR then "X Y POINTS TEXT" lines on stdin
panel() {
  local name=$1 args=() x y pt text
  while read -r x y pt text; do
    [ -n "$x" ] || continue
    args+=(-pointsize "$pt" -annotate "+$x+$y" "$text")
  done
  convert -size "$2x$3" xc:"$4" -font "$font" -fill white -gravity northwest "${args[@]}" \
    -depth 8 "PNG32:$grp/$name.PNG"
}

# The message window: a panel under the text and the buttons menu, log, skip and auto.
panel MW_PANEL 800 130 '#00001890' < /dev/null
for b in "MW_MENU メニュー" "MW_LOG ログ" "MW_SKIP スキップ" "MW_AUTO オート"; do
  button ${b% *} 64 22 "${b#* }" 12
done

# The title menu (window 1201).
for b in "T_START はじめから" "T_LOAD つづきから" "T_CONFIG コンフィグ" "T_EXIT おわる" "T_EXTRA おまけ"; do
  button ${b% *} 200 40 "${b#* }" 20
done

# The pop-up menu (window 102).
panel PU_BG 140 128 '#101828e0' < /dev/null
for b in "PU_HIDE ウインドウを消す" "PU_SAVE セーブ" "PU_LOAD ロード" "PU_CONFIG コンフィグ"; do
  button ${b% *} 120 24 "${b#* }" 13
done

# Save and load windows (117, 118): folders, rows, paging, actions, the list's scroll bar.
panel SV_BG 800 600 '#102040e8' <<'EOF'
60 40 32 セーブ
60 100 16 フォルダ
EOF
panel LD_BG 800 600 '#402010e8' <<'EOF'
60 40 32 ロード
60 100 16 フォルダ
EOF
for n in 1 2 3 4 5 6 7 8 9; do button "SL_F$n" 48 36 "$n" 20; done
button SL_THUMB 88 68 "" 10 light
button SL_ROW 260 68 "" 10 light
button SL_UP 24 24 "▲" 14
button SL_DOWN 24 24 "▼" 14
button SL_DEL 84 30 "削除" 16
button SL_REN 84 30 "名前" 16
button SL_SAVE 84 30 "セーブ" 16
button SL_LOADB 84 30 "ロード" 16
button SL_CLOSE 84 30 "閉じる" 16
# Scroll bars: arrows, tracks (one per length) and thumbs.
button SB_BACK 16 16 "◀" 10
button SB_FWD 16 16 "▶" 10
button SB_UP 16 16 "▲" 10
button SB_DOWN 16 16 "▼" 10
plain SB_TRACK 100 16 '#101010'
plain SB_THUMB 12 16 '#e0e0e0'
plain SB_VTRACK 16 270 '#101010'
plain SB_VTRACK2 16 380 '#101010'
plain SB_VTHUMB 16 12 '#e0e0e0'

# The configuration window (105): labels on its background, radio buttons, close.
panel CF_BG 800 600 '#183018f0' <<'EOF'
40 20 28 コンフィグ
40 72 16 文字の速さ
40 107 16 演出の速さ
40 142 16 オート文字の速さ
40 177 16 オート演出の速さ
40 212 16 オートの待ち時間
40 280 16 既読の文字の色
60 332 14 赤
60 362 14 緑
60 392 14 青
440 72 16 声の音量
440 107 16 音楽の音量
440 142 16 効果音の音量
440 212 16 未読もスキップ
440 252 16 選択肢のあとも
440 292 16 リミッター
EOF
button CF_ON 64 24 "する" 14
button CF_OFF 64 24 "しない" 14
button CF_CLOSE 100 30 "閉じる" 16
convert -size 64x32 xc:black -depth 8 "PNG24:$out/loose/win_config/FONT.png"

# The message log window (103): a voice button a row, paging, close.
panel LG_BG 800 600 '#000010d8' <<'EOF'
40 20 24 ログ
EOF
button LG_VOICE 40 30 "声" 16
button LG_PREV3 64 30 "≪" 16
button LG_PREV 64 30 "＜" 16
button LG_NEXT 64 30 "＞" 16
button LG_NEXT3 64 30 "≫" 16
button LG_CLOSE 80 30 "閉じる" 16
