#!/usr/bin/env bash
# Makes the driver tests' MPEG audio: a 44100 Hz stereo Layer III tone (sox, lame).
# Usage: fixtures.sh OUTDIR
set -euo pipefail
out=${1:?usage: fixtures.sh OUTDIR}
mkdir -p "$out"
cd "$out"
sox -q -n -r 44100 -c 2 -b 16 tone44.wav synth 0.5 sine 1000 vol 0.5
lame --quiet -t -b 128 tone44.wav tone44.mp3
