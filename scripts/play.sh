#!/usr/bin/env bash
# Plays the demo game: builds everything, prepares the game folder build/game from demo/
# (scripts/make-demo.sh), and starts the game under Wine on $DISPLAY, or in a private Xvfb when there is none.
# On your display it takes a screenshot a few seconds after the start and says where it is. On a
# private display nobody can play, so it plays the start itself: the title's start button, then a
# screenshot of the game's window once Mina's first line is typed out in her room (the README's
# picture), and the game is closed through its own quit question.
# Usage: scripts/play.sh            (ML_PLAY_SHOT_DELAY: seconds before the screenshot on your
#                                    display, default 5)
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
shot=$ML_BUILD/play-screenshot.png

# The game's window and the screen position of its client area (under the menu bar).
wid= ox=0 oy=0
find_game() {
  local i geometry w h x y
  for i in $(seq 1 300); do
    wid=$(xdotool search --onlyvisible --name '^Marrowlight$' 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$wid" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/G_\1=/p')"
  ox=$G_X oy=$((G_Y + G_HEIGHT - 600))
}
# Is the client pixel X Y about R G B (within 24 in each channel)?
looks_like() { # X Y R G B
  local r g b
  read -r r g b < <(import -window root -crop "1x1+$((ox + $1))+$((oy + $2))" -depth 8 \
    -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info: 2>/dev/null || echo "-99 -99 -99")
  (( r - $3 < 24 && $3 - r < 24 && g - $4 < 24 && $4 - g < 24 && b - $5 < 24 && $5 - b < 24 ))
}
# Waits up to SECONDS for the pixel; false when it does not come.
wait_for() { # SECONDS X Y R G B
  local i
  for i in $(seq 1 $(($1 * 4))); do looks_like "$2" "$3" "$4" "$5" "$6" && return 0; sleep 0.25; done
  return 1
}
# White (unread) text pixels in the message box.
box_ink() {
  import -window root -crop "640x101+$((ox + 80))+$((oy + 493))" +repage -fill black -fuzz 12% +opaque white \
    -format '%[fx:int(mean*w*h)]' info: 2>/dev/null || echo 0
}
click_at() { # X Y
  xdotool mousemove $((ox + $1)) $((oy + $2)); xdotool mousedown 1; sleep 0.12; xdotool mouseup 1
}

if [ "$private" = 0 ]; then
  sleep "$delay"
  import -window root "$shot"
  echo "play: screenshot $shot (display $DISPLAY)"
elif find_game; then
  # The title's night sky, then its start button; Mina's dress in the room and her line typed out.
  wait_for 60 100 250 26 42 74 || echo "play: the title did not appear" >&2
  for _ in $(seq 1 20); do
    click_at 400 320
    xdotool mousemove $((ox + 700)) $((oy + 100))
    wait_for 3 400 420 224 112 144 && break
  done
  for _ in $(seq 1 40); do [ "$(box_ink)" -gt 150 ] && break; sleep 0.25; done
  sleep 2
  import -window "$wid" "$shot"
  echo "play: screenshot of Mina's first line $shot (display $DISPLAY)"
fi

if [ "$private" = 1 ]; then
  # Esc asks whether to quit; Yes ends the game through its shutdown.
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
