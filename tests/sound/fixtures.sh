#!/usr/bin/env bash
# Makes the sound source tests' encoded data from generated signals: MPEG audio (lame, twolame;
# ffmpeg for MPEG audio in WAVE files),
# Ogg Vorbis in WAVE files (oggenc, oggwav) with the reference decoder's PCM (oggdec), and PCM
# WAVE files at other rates (sox).
# Usage: fixtures.sh OUTDIR OGGWAV
set -euo pipefail
out=${1:?usage: fixtures.sh OUTDIR OGGWAV}
oggwav=${2:?usage: fixtures.sh OUTDIR OGGWAV}
mkdir -p "$out"
cd "$out"

sox -q -n -r 44100 -c 2 -b 16 s44.wav synth 3.0 sine 220-3520 pinknoise vol 0.6
sox -q -n -r 22050 -c 1 -b 16 m22.wav synth 2.0 sine 500-900 vol 0.7
sox -q -n -r 44100 -c 2 -b 16 short44.wav synth 0.1 sine 1000 sine 1500 vol 0.5
sox -q -n -r 44100 -c 2 -b 16 long44.wav synth 8.0 sine 100-8000 brownnoise vol 0.6

# MPEG audio: Layer III MPEG-1 44100 Hz stereo, Layer III MPEG-2 22050 Hz mono, Layer II 44100 Hz.
lame --quiet -t -b 128 s44.wav l3s44.mp3
lame --quiet -t -m m -b 32 --resample 22.05 m22.wav l3m22.mp3
twolame --quiet -b 192 s44.wav l2s44.mp2
# The same in WAVE files, as music is kept.
ffmpeg -loglevel error -y -i s44.wav -c:a libmp3lame -b:a 128k -f wav l3s44.wav
ffmpeg -loglevel error -y -i m22.wav -c:a libmp3lame -b:a 32k -f wav l3m22.wav

# Ogg Vorbis wrapped for the codec driver, with the reference decoder's PCM.
ogg_one() { # name source tag
  oggenc -Q -q 3 -o "$1.ogg" "$2"
  oggdec -Q -R -b 16 -e 0 -s 1 -o "$1.pcm" "$1.ogg"
  "$oggwav" -t "$3" "$1.ogg" "$1.wav"
}
ogg_one ogg_s44 s44.wav 674F
ogg_one ogg_m22 m22.wav 6771
ogg_one ogg_short short44.wav 6750
ogg_one ogg_long long44.wav 676F
echo "fixtures: done in $out"
