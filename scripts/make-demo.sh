#!/usr/bin/env bash
# Makes the demo game's folder from demo/ with the repo's own tools and Debian's (see
# demo/README.md for which source makes which file): the program and its codec driver, the
# Data archives, the loose character and window files, the music folder and the Html pages.
# Everything but the Save folder (the player's settings, saved games and flags) is made afresh.
# Usage: scripts/make-demo.sh GAME_DIR   (needs scripts/build.sh done; ML_BUILD as there)
# ML_TOOLS names the folder of the data tools (default the test tree's build/native/bin;
# scripts/play.sh passes the release tools of scripts/build-release.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ML_BUILD="${ML_BUILD:-$root/build}"
game=$1
win_bin=$ML_BUILD/win/bin
tools=${ML_TOOLS:-$ML_BUILD/native/bin}
demo=$root/demo
for f in "$win_bin/Marrowlight.exe" "$win_bin/vorbis.acm" "$tools/arctool" "$tools/yxasm" \
         "$tools/scrarc" "$tools/glyphsheet" "$tools/wddtool" "$tools/scenetool" "$tools/oggwav"; do
  [ -f "$f" ] || { echo "make-demo: $f was not built" >&2; exit 1; }
done
for t in convert iconv sox lame ffmpeg oggenc espeak-ng; do
  command -v "$t" >/dev/null || { echo "make-demo: $t is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

mkdir -p "$game"
find "$game" -mindepth 1 -maxdepth 1 ! -name Save -exec rm -rf {} +
cp "$win_bin/Marrowlight.exe" "$win_bin/vorbis.acm" "$game/"
mkdir -p "$game/Data"
work=$(mktemp -d "$ML_BUILD/demo-work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# An MVG drawing as a PNG picture: 24-bit, or with its alpha channel when it says "# alpha".
picture() { # SOURCE.mvg OUT.png
  if grep -q '^# alpha' "$1"; then
    convert -background none "mvg:$1" -depth 8 "PNG32:$2"
  else
    convert "mvg:$1" -depth 8 "PNG24:$2"
  fi
}

# The graphics archive: glyph sheets, pictures (NAME.PNG upper case), background animations.
mkdir -p "$work/grp"
"$tools/glyphsheet" "$work/grp"
for src in "$demo"/pictures/*.mvg; do
  picture "$src" "$work/grp/$(basename "${src%.mvg}" | tr a-z A-Z).PNG"
done
for src in "$demo"/anim/*.txt; do
  "$tools/scenetool" gani "$src" "$work/grp/$(basename "${src%.txt}" | tr a-z A-Z).ANI"
done
# The choice buttons and their mask, which the game needs to start; the windows' pictures and
# masks; the browser's button bar.
bash "$root/scripts/choice-pictures.sh" "$work/grp" "$tools"
bash "$demo/windows/pictures.sh" "$work/win" "$tools"
cp "$work"/win/grp/* "$work/grp/"
cp -r "$work"/win/loose/* "$game/Data/"
bash "$root/program/BrowserBarPicture.sh" "$work/grp/BROWSER.png"
# The archive finds a name by a prefix of either name: no entry may be the start of another.
clash=$(cd "$work/grp" && ls | tr a-z A-Z | sort | awk 'NR > 1 && index($0, prev) == 1 { print prev " " $0 } { prev = $0 }')
[ -z "$clash" ] || { echo "make-demo: entry names that the archive cannot tell apart: $clash" >&2; exit 1; }
(cd "$work/grp" && "$tools/arctool" pack "$game/Data/GRP.ARC" SJIS_?B.png *.PNG *.ANI *_i.bmp BROWSER.png >/dev/null)

# Characters: loose files Data\NAME\NAME.cdd and their pictures.
for dir in "$demo"/chara/*/; do
  name=$(basename "$dir")
  mkdir -p "$game/Data/$name"
  iconv -f UTF-8 -t CP932 "$dir/$name.txt" > "$work/$name.cdd.txt"
  "$tools/scenetool" cdd "$work/$name.cdd.txt" "$game/Data/$name/$name.cdd"
  for src in "$dir"/*.mvg; do
    picture "$src" "$game/Data/$name/$(basename "${src%.mvg}").png"
  done
done

# Window definitions from their text form, loose files Data\NAME\NAME.wdd, and the scroll bars'
# definitions beside them (windows/FOLDER/NAME.sbd.txt to Data\FOLDER\NAME.sbd).
for src in "$demo"/windows/*.txt; do
  name=$(basename "${src%.txt}")
  mkdir -p "$game/Data/$name"
  "$tools/wddtool" "$src" "$game/Data/$name/$name.wdd" >/dev/null
done
for src in "$demo"/windows/*/*.sbd.txt; do
  folder=$(basename "$(dirname "$src")")
  mkdir -p "$game/Data/$folder"
  "$tools/wddtool" "$src" "$game/Data/$folder/$(basename "${src%.txt}")" >/dev/null
done

# Music into bgm, effects and voices into the sound archive.
bash "$demo/sound/sounds.sh" "$work/sound" "$tools"
mkdir -p "$game/bgm"
cp "$work"/sound/bgm/* "$game/bgm/"
"$tools/arctool" pack "$game/Data/SND.ARC" "$work"/sound/snd/* >/dev/null

# Scripts: the compiled scenario, the text scene scripts and the speakers, in Shift-JIS.
mkdir -p "$work/scr"
scripts=()
for src in "$demo"/script/*.yxs; do
  out=$work/scr/$(basename "${src%.yxs}").YX
  "$tools/yxasm" "$src" -o "$out" >/dev/null
  scripts+=("$out")
done
for src in "$demo"/script/*.txt "$demo"/script/*.h; do
  iconv -f UTF-8 -t CP932 "$src" > "$work/scr/$(basename "$src")"
  scripts+=("$work/scr/$(basename "$src")")
done
"$tools/scrarc" pack "$game/Data/SCR.ARC" "${scripts[@]}" >/dev/null
cp -r "$demo/Html" "$game/"
mkdir -p "$game/Movie"
bash "$demo/movie/movie.sh" "$game/Movie/memory.mpg"
echo "make-demo: game folder $game"
