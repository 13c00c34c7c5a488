#!/usr/bin/env bash
# Makes the demo's music, sound effects and voices with Debian's sox, lame, ffmpeg, oggenc and
# espeak-ng
# and the repo's oggwav and scenetool:
#   OUT/bgm/title.bgm  Ogg Vorbis in a WAVE file (oggenc, oggwav), the title's music
#   OUT/bgm/room.bgm   MPEG audio Layer III in a WAVE file (ffmpeg), the room's music
#   OUT/bgm/snow.bgm   Ogg Vorbis in a WAVE file, the snow scene's music
# The music loops until the script fades or stops it: each file carries its loop, the whole
# melody, in a "cue " chunk (scenetool cue).
#   OUT/snd/knock.wav  PCM WAVE (sox), a knock on the door
#   OUT/snd/thunder.wav  PCM WAVE with scrambled samples and its "xhdr" chunk (scenetool xhdr)
#   OUT/snd/bell.mp3   MPEG audio Layer III (lame), a bell
#   OUT/snd/v_*.wav    the voices (espeak-ng, Japanese), from voices.txt: NAME TEXT a line
# Usage: sounds.sh OUT TOOLS   (TOOLS: the folder of the native tools)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
tools=$2
tmp=$out/tmp
mkdir -p "$out/bgm" "$out/snd" "$tmp"
pcm=(-r 44100 -c 2 -b 16)

# A melody: NOTE:SECONDS words, plucked, over a soft held chord of the first note.
melody() { # OUT.wav NOTES...
  local target=$1 i=0 parts=() n note len
  shift
  for n in "$@"; do
    note=${n%%:*} len=${n##*:}
    sox -n "${pcm[@]}" "$tmp/n$i.wav" synth "$len" pluck "$note" synth "$len" sine amod 6 \
      fade 0 "$len" 0.05 vol 0.6
    parts+=("$tmp/n$i.wav")
    i=$((i + 1))
  done
  sox "${parts[@]}" "$tmp/line.wav"
  local total
  total=$(soxi -D "$tmp/line.wav")
  sox -n "${pcm[@]}" "$tmp/pad.wav" synth "$total" sine "${1%%:*}" vol 0.12
  sox -m "$tmp/line.wav" "$tmp/pad.wav" "$target" repeat 1 norm -3
  rm -f "$tmp"/n*.wav
}

melody "$tmp/title.wav" C4:0.4 E4:0.4 G4:0.4 C5:0.8 B4:0.4 G4:0.4 E4:0.8 F4:0.4 A4:0.4 G4:1.2
# The loop of a music file: from its first frame to the melody's last (SOURCE.wav's length).
loop() { # SOURCE.wav MUSIC
  "$tools/scenetool" cue 0 "$(soxi -s "$1")" "$2" "$2.looped"
  mv "$2.looped" "$2"
}

oggenc -Q -q 2 -o "$tmp/title.ogg" "$tmp/title.wav"
"$tools/oggwav" "$tmp/title.ogg" "$out/bgm/title.bgm"
loop "$tmp/title.wav" "$out/bgm/title.bgm"

melody "$tmp/room.wav" A3:0.3 C4:0.3 E4:0.6 D4:0.3 C4:0.3 A3:0.6 E4:0.3 G4:0.3 A4:0.9 G4:0.3 E4:0.9
# Music plays from WAVE files only: MPEG audio goes in one, decoded through the system's codec.
ffmpeg -loglevel error -y -i "$tmp/room.wav" -c:a libmp3lame -b:a 128k -f wav "$out/bgm/room.bgm"
loop "$tmp/room.wav" "$out/bgm/room.bgm"

melody "$tmp/snow.wav" E5:0.5 D5:0.5 B4:1.0 A4:0.5 B4:0.5 D5:1.0 E5:0.5 G5:0.5 E5:1.5
oggenc -Q -q 2 -o "$tmp/snow.ogg" "$tmp/snow.wav"
"$tools/oggwav" -t 6751 "$tmp/snow.ogg" "$out/bgm/snow.bgm"
loop "$tmp/snow.wav" "$out/bgm/snow.bgm"

sox -n "${pcm[@]}" "$out/snd/knock.wav" synth 0.08 brownnoise lowpass 400 pad 0 0.12 repeat 2 norm -1
sox -n "${pcm[@]}" "$tmp/thunder.wav" synth 1.6 brownnoise lowpass 250 fade q 0.05 1.6 1.2 norm -1
"$tools/scenetool" xhdr 0x2468ACE "$tmp/thunder.wav" "$out/snd/thunder.wav"
sox -n "${pcm[@]}" "$tmp/bell.wav" synth 1.5 sine 1320 sine 1760 fade l 0 1.5 1.4 vol 0.5
lame --quiet -b 96 "$tmp/bell.wav" "$out/snd/bell.mp3"

while read -r name text; do
  [ -n "$name" ] && [ "${name#\#}" = "$name" ] || continue
  espeak-ng -v ja -s 150 -w "$tmp/voice.wav" "$text"
  sox "$tmp/voice.wav" "${pcm[@]}" "$out/snd/$name.wav" norm -2
done < "$here/voices.txt"
rm -rf "$tmp"
