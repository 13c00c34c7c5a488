#!/usr/bin/env bash
# Makes the codec tests' data from generated signals: Ogg Vorbis streams (oggenc), their PCM as
# the reference decoder gives it (oggdec, 16-bit little-endian raw) and their WAVE wrappers.
# The signals are repeatable (sox -R), so every run decodes the same streams.
# Usage: fixtures.sh OUTDIR OGGWAV
set -euo pipefail
out=${1:?usage: fixtures.sh OUTDIR OGGWAV}
oggwav=${2:?usage: fixtures.sh OUTDIR OGGWAV}
mkdir -p "$out"
cd "$out"

make_one() { # name rate channels seconds quality tag synth...
  local name=$1 rate=$2 channels=$3 seconds=$4 quality=$5 tag=$6
  shift 6
  sox -q -R -n -r "$rate" -c "$channels" -b 16 "$name.src.wav" synth "$seconds" "$@"
  oggenc -Q -q "$quality" -o "$name.ogg" "$name.src.wav"
  oggdec -Q -R -b 16 -e 0 -s 1 -o "$name.pcm" "$name.ogg"
  "$oggwav" -t "$tag" "$name.ogg" "$name.wav"
  rm -f "$name.src.wav"
}

# Stereo with different channels, a sweep and noise so that packets vary in size.
make_one stereo44 44100 2 3.0 3 674F sine 220-3520 pinknoise vol 0.7
# Mono at another rate.
make_one mono22 22050 1 2.0 2 6771 sine 500 vol 0.8
# Shorter than one 200 ms block.
make_one short44 44100 2 0.1 4 6750 sine 1000 sine 1500 vol 0.5
# Long enough for many pages and a loop far from the start.
make_one long44 44100 2 12.0 5 676F sine 100-8000 brownnoise vol 0.6
echo "fixtures: done in $out"
