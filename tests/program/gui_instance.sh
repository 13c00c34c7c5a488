#!/usr/bin/env bash
# A second start raises the minimised first instance and ends silently without touching the
# running game's logs; a start from another folder writes only into the program's folder.
source "$(dirname "$0")/gui-lib.sh"
G=$WORK/game
O=$WORK/elsewhere
game_folder "$G"
mkdir -p "$O"

game_start "$G/Marrowlight.exe" "$O"
probe ready 45000 || fail "the main window did not appear"
first=$GAME_PID
# The running game's logs, with a line of our own to see whether anything empties them.
echo "marker" >> "$G/REPORT.log"
echo "marker" >> "$G/ERRORLOG.TXT"
probe minimize || fail "cannot minimise the first window"
probe info | grep -x 'iconic=1' >/dev/null || fail "not minimised"

note "second start"
game_start "$G/Marrowlight.exe" "$O"
game_wait_exit 40
[ "$GAME_RC" = 255 ] || fail "the second start ended with $GAME_RC, want -1"
probe nobox || fail "the second start showed a box"
probe info | grep -x 'iconic=0' >/dev/null || fail "the first window was not restored"
grep -qx marker "$G/REPORT.log" || fail "the second start emptied the running game's REPORT.log"
grep -qx marker "$G/ERRORLOG.TXT" || fail "the second start deleted the running game's ERRORLOG.TXT"
GAME_PID=$first

# Started from $O, the first instance made its own folder current: nothing was written in $O.
[ -z "$(ls -A "$O")" ] || fail "files written in the caller's folder: $(ls -A "$O")"
[ -d "$G/Save" ] || fail "no Save folder in the program's folder"

quit_game
[ "$GAME_RC" = 0 ] || fail "exit code $GAME_RC"
log_text "$G/REPORT.log" | tail -1 | grep -xF "システムは正常に終了しました。" >/dev/null || fail "no closing line in the program's REPORT.log"
[ -z "$(ls -A "$O")" ] || fail "files written in the caller's folder: $(ls -A "$O")"
echo "PASS"
