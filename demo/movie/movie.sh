#!/usr/bin/env bash
# Makes the demo's movie Movie\memory.mpg: MPEG-1 video and MPEG audio Layer II in an MPEG
# program stream (ffmpeg), 12 s of a slow pan over the drawing memory.mvg (ImageMagick) with a
# chord from sox.
# Usage: movie.sh OUT.mpg
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert "mvg:$here/memory.mvg" -depth 8 "PNG24:$tmp/memory.png"
sox -n -r 44100 -c 2 -b 16 "$tmp/chord.wav" synth 12 sine 262 sine 330 sine 392 fade 0.5 12 1.5 vol 0.5
ffmpeg -loglevel error -y -loop 1 -framerate 25 -i "$tmp/memory.png" -i "$tmp/chord.wav" -t 12 \
  -vf "scale=480:360,crop=400:300:'t*6':'t*5'" -c:v mpeg1video -q:v 4 -c:a mp2 -b:a 128k -f mpeg "$out"
