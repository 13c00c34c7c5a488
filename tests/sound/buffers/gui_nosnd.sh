#!/usr/bin/env bash
# Without a usable SND.ARC the game shows the sound-archive message and goes on with its set-up
# until the sound channel buffers, which cannot be made without the archive; the set-up then
# fails, and the shutdown releases the picture buffers but finds no sound buffer to stop.
source "$(dirname "$0")/../../program/gui-lib.sh"
for damage in missing damaged; do
  G=$WORK/snd-$damage
  game_folder "$G"
  cp "$WIN_BIN/mlprobe.exe" "$G/sysconfig.exe"
  if [ $damage = missing ]; then rm "$G/Data/SND.ARC"; else printf 'ARC1\7' > "$G/Data/SND.ARC"; fi
  game_start "$G/Marrowlight.exe"
  expect_box "サウンドアーカイブのセットアップに失敗しました。" "『SND.ARC』が存在しないか、破損しています。"
  answer Return
  expect_box "ゲームの初期化が出来ませんでした。"
  answer Return
  game_wait_exit 40
  [ "$GAME_RC" = 255 ] || fail "SND.ARC $damage: exit code $GAME_RC, want -1"
  log=$(log_text "$G/REPORT.log")
  echo "$log" | grep -xF "[GameCleanup]: キャラクタバッファを解放しました。" >/dev/null || fail "$damage: no GameCleanup"
  echo "$log" | grep -xF "[GameCleanup]: ＢＧＭバッファを解放しました。" >/dev/null || fail "$damage: no music release"
  ! echo "$log" | grep -F "[voicebuf_Cleanup]" >/dev/null || fail "$damage: a voice buffer was made"
  ! echo "$log" | grep -F "[sebuf_Cleanup]" >/dev/null || fail "$damage: an effect buffer was made"
  ! echo "$log" | grep -F "[bgmbuf_Cleanup]" >/dev/null || fail "$damage: the set-up went on past the voice buffer"
done
echo "PASS"
