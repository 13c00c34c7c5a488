#!/usr/bin/env bash
# Plays the demo game: builds everything, prepares the game folder build/game (the program, the
# codec driver, the Data archives made from demo/ by the repo's own tools, the demo's loose
# folders), and starts the game under Wine on $DISPLAY, or in a private Xvfb when there is none.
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

win_bin=$ML_BUILD/win/bin
tools=$ML_BUILD/native/bin
game=$ML_BUILD/game
for f in "$win_bin/Marrowlight.exe" "$win_bin/vorbis.acm" "$tools/arctool" "$tools/yxasm" \
         "$tools/scrarc" "$tools/glyphsheet" "$tools/wddtool"; do
  [ -f "$f" ] || { echo "play: $f was not built" >&2; exit 1; }
done

# The game folder: everything but Save (the player's settings and saved games) is made afresh.
mkdir -p "$game"
find "$game" -mindepth 1 -maxdepth 1 ! -name Save -exec rm -rf {} +
cp "$win_bin/Marrowlight.exe" "$win_bin/vorbis.acm" "$game/"
mkdir -p "$game/Data"
# The bitmap font's glyph sheets are drawn from the installed Japanese font by glyphsheet.
glyphs=$ML_BUILD/demo-glyphs
mkdir -p "$glyphs"
"$tools/glyphsheet" "$glyphs"
# Window definitions from their text form in demo/windows, loose files Data\<name>\<name>.wdd.
for src in "$root"/demo/windows/*.txt; do
  name=$(basename "${src%.txt}")
  mkdir -p "$game/Data/$name"
  "$tools/wddtool" "$src" "$game/Data/$name/$name.wdd"
done
# Pictures drawn from their MVG sources in demo/script (ImageMagick), e.g. the title TITLE.PNG.
pictures=$ML_BUILD/demo-pictures
mkdir -p "$pictures"
for src in "$root"/demo/script/*.mvg; do
  convert -size 800x600 "mvg:$src" -depth 8 "PNG24:$pictures/$(basename "${src%.mvg}" | tr a-z A-Z).PNG"
done
"$tools/arctool" pack "$game/Data/GRP.ARC" "$root"/demo/grp/* "$glyphs"/SJIS_0B.png "$glyphs"/SJIS_1B.png "$glyphs"/SJIS_2B.png \
  "$pictures"/*.PNG
"$tools/arctool" pack "$game/Data/SND.ARC" "$root"/demo/snd/*
scripts=()
mkdir -p "$ML_BUILD/demo-scr"
rm -f "$ML_BUILD"/demo-scr/*.YX
# The script driver's scripts, from demo/script.
for src in "$root"/demo/script/*.yxs; do
  out=$ML_BUILD/demo-scr/$(basename "${src%.yxs}").YX
  "$tools/yxasm" "$src" -o "$out"
  scripts+=("$out")
done
"$tools/scrarc" pack "$game/Data/SCR.ARC" "${scripts[@]}"
cp -r "$root/demo/Html" "$game/"
echo "play: game folder $game"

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
