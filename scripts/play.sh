#!/usr/bin/env bash
# Plays the demo game: builds everything, prepares the game folder build/game from demo/
# (scripts/make-demo.sh), and starts the game under Wine on $DISPLAY, or in a private Xvfb when there is none.
# A few seconds after the start it takes a screenshot and says where it is. On a private display
# nobody can play, so the game is then closed through its own quit question.
# Usage: scripts/play.sh            (ML_PLAY_SHOT_DELAY: seconds before the screenshot, default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export ML_BUILD="${ML_BUILD:-$root/build}"
delay=${ML_PLAY_SHOT_DELAY:-5}

# The set-up may make the Japanese locale just now, and a shell started before it can never load it
# (the C library keeps its first look at the locale archive): the rest runs in a fresh shell.
if [ -z "${ML_SETUP_DONE:-}" ]; then
  bash "$root/scripts/setup.sh"
  ML_SETUP_DONE=1 exec bash "$0" "$@"
fi
bash "$root/scripts/build.sh"
# The data tools without the sanitizers' cost.
bash "$root/scripts/build-release.sh" >/dev/null

game=$ML_BUILD/game
ML_TOOLS=$ML_BUILD/release/bin bash "$root/scripts/make-demo.sh" "$game"

source "$root/scripts/wine-env.sh"
private=0
if [ -z "${DISPLAY:-}" ]; then
  ml_start_xvfb
  private=1
  # A window manager draws the caption bar, as on a desktop.
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
  fi
fi
cleanup() {
  if [ "$private" = 1 ]; then
    wineserver -k 2>/dev/null || true
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    kill "$ML_XVFB_PID" 2>/dev/null || true
  fi
}
trap cleanup EXIT
ml_wine_prefix

(cd "$game" && exec wine Marrowlight.exe) &
game_pid=$!
sleep "$delay"
shot=$ML_BUILD/play-screenshot.png
import -window root "$shot"
echo "play: screenshot $shot (display $DISPLAY)"

if [ "$private" = 1 ]; then
  # Esc asks whether to quit; Yes ends the game through its shutdown.
  wid=$(xdotool search --name '^Marrowlight$' | head -1 || true)
  if [ -n "$wid" ]; then
    xdotool windowfocus "$wid" 2>/dev/null || true
    xdotool key Escape
    sleep 1
    xdotool key y
  fi
  for _ in $(seq 1 100); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
fi
rc=0
wait "$game_pid" || rc=$?
echo "play: the game ended (exit code $rc); its logs are $game/REPORT.log and $game/ERRORLOG.TXT"
