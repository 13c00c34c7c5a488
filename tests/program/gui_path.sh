#!/usr/bin/env bash
# The program's folder may be 216 characters long (its trailing backslash counted), not 217; the
# refusal comes before anything is written. Japanese folder names work wherever they are.
source "$(dirname "$0")/gui-lib.sh"

# A folder whose Windows path, with its trailing backslash, has exactly N characters.
folder_of_length() { # N
  local base=$WORK/p$1 n=$1
  mkdir -p "$base"
  local have
  have=$(( $(winepath -w "$base" | tr -d '\r\n' | wc -c) + 1 ))
  local dir=$base
  while [ "$have" -lt "$n" ]; do
    local room=$((n - have - 1))      # one character for the new backslash
    [ "$room" -gt 200 ] && room=200
    [ "$room" -lt 1 ] && fail "cannot reach length $n"
    dir=$dir/$(head -c "$room" /dev/zero | tr '\0' 'a')
    have=$((have + room + 1))
  done
  mkdir -p "$dir"
  local got
  got=$(( $(winepath -w "$dir" | tr -d '\r\n' | wc -c) + 1 ))
  [ "$got" = "$n" ] || fail "made a folder of $got characters, want $n"
  echo "$dir"
}

ok=$(folder_of_length 216)
game_folder "$ok"
game_start "$ok/Marrowlight.exe"
probe ready 45000 || fail "216 characters: the main window did not appear"
[ -f "$ok/REPORT.log" ] && [ -d "$ok/Save" ] || fail "216 characters: no logs or Save folder"
quit_game
[ "$GAME_RC" = 0 ] || fail "216 characters: exit code $GAME_RC"

# Folder names whose Shift-JIS second bytes are backslashes (ソ 83 5C, 表 95 5C).
sjis=$WORK/ソフト/表示
game_folder "$sjis"
game_start "$sjis/Marrowlight.exe" "$WORK"
probe ready 45000 || fail "Shift-JIS folder: the main window did not appear"
[ -f "$sjis/REPORT.log" ] && [ -d "$sjis/Save" ] || fail "Shift-JIS folder: logs or Save not in the program's folder"
quit_game
[ "$GAME_RC" = 0 ] || fail "Shift-JIS folder: exit code $GAME_RC"
[ -f "$sjis/Save/SYSCONFIG.INI" ] || fail "Shift-JIS folder: settings not saved"

long=$(folder_of_length 217)
game_folder "$long"
game_start "$long/Marrowlight.exe"
expect_box "ファイルまでのパスが長すぎるため実行できません。" "インストール場所を変更してください。"
expect_no_window
answer Return
game_wait_exit 40
[ "$GAME_RC" = 255 ] || fail "217 characters: exit code $GAME_RC, want -1"
[ ! -e "$long/REPORT.log" ] && [ ! -e "$long/Save" ] || fail "217 characters: files were written"
echo "PASS"
