#!/usr/bin/env bash
# Accuracy of the decoder against the float reference decoder (mpg123 -e f32), on streams
# encoded here from generated signals with the installed encoders, and on the test writer's
# streams (Layer I, Layer III intensity stereo and mixed blocks).  Prints RMS, largest
# difference and PSNR per stream; fails when a stream misses the limited-accuracy class.
# Usage: accuracy.sh MPADEC MPACOMPARE MPAWRITE [PATH...]   (runs in the current folder)
# MPADEC is a command and may hold words ("wine-run.sh mpadec.exe" for the game's build); with
# PATHs (mpadec -p: x87, SSE) every stream is decoded and checked on each of them.
set -u
read -r -a mpadec <<<"$1"
compare=$2 write=$3
shift 3
paths=("$@")
for tool in sox lame twolame ffmpeg mpg123; do
  command -v "$tool" >/dev/null || { echo "accuracy: $tool is not installed"; exit 1; }
done
failed=0

signal() { # name rate channels seconds effect...
  local name=$1 rate=$2 ch=$3 secs=$4; shift 4
  # No dither: its random noise made a different stream on every run (and, now and then, an
  # MPEG-2.5 stream holding a chance frame sync that the refusal check then decoded).
  sox -D -n -r "$rate" -c "$ch" -b 16 "$name.wav" synth "$secs" "$@"
}

# The -20 dB sweep from 20 Hz to 10 kHz, the standard's test signal, and signals that make the
# encoders use mid/side, short blocks and the other modes.
signal sweep44 44100 2 4 sine 20-10000 vol -20dB
signal sweep48 48000 2 3 sine 20-10000 vol -20dB
signal sweep32 32000 2 3 sine 20-10000 vol -20dB
signal sweep44m 44100 1 3 sine 20-10000 vol -20dB
signal sweep22 22050 2 3 sine 20-9000 vol -20dB
signal sweep24 24000 2 3 sine 20-9500 vol -20dB
signal sweep16 16000 1 3 sine 20-7000 vol -20dB
signal sweep48m 48000 1 2 sine 20-7000 vol -20dB
signal music44 44100 2 3 sine 220 sine 1500 remix 1,2 2 vol -12dB   # correlated channels
signal loud44 44100 2 2 sine 60-3000 square 440 vol -4dB   # near full scale: large quantised values
sox -n -r 44100 -c 2 -b 16 burst.wav synth 0.04 noise vol -14dB pad 0 0.3 repeat 7
sox -m -v 1 music44.wav -v 1 burst.wav clicks44.wav trim 0 3

check() { # name stream class [skip]
  local name=$1 stream=$2 cls=$3 skip=${4:-0}
  mpg123 -q --no-gapless -e f32 -s "$stream" > "$name.ref.f32" 2>/dev/null
  if [ ${#paths[@]} -eq 0 ]; then
    decode "$name" "$name" "$stream" "$cls" "$skip"
    return
  fi
  local p
  for p in "${paths[@]}"; do decode "$name-$p" "$name" "$stream" "$cls" "$skip" -p "$p"; done
  cp "$name-${paths[0]}.info" "$name.info"
  cp "$name-${paths[0]}.out.wav" "$name.out.wav"
}
decode() { # label name stream class skip [mpadec options]
  local label=$1 name=$2 stream=$3 cls=$4 skip=$5; shift 5
  if ! "${mpadec[@]}" "$@" -v "$stream" "$label.out.wav" > "$label.info"; then
    echo "$label: mpadec failed"; failed=1; return
  fi
  "$compare" "$label" "$label.out.wav" "$name.ref.f32" "$cls" "$skip" || failed=1
}

echo "== Layer III (lame)"
lame --quiet -t -b 128 -m s sweep44.wav l3-sweep44-stereo.mp3;      check l3-sweep44-stereo l3-sweep44-stereo.mp3 limited
lame --quiet -t -b 160 -m f music44.wav l3-joint-ms.mp3;            check l3-joint-ms l3-joint-ms.mp3 limited
lame --quiet -t -b 64 -m m sweep44m.wav l3-mono.mp3;                check l3-mono l3-mono.mp3 limited
lame --quiet -t -b 192 -m d music44.wav l3-dual.mp3;                check l3-dual l3-dual.mp3 limited
lame --quiet -t -b 128 -m s clicks44.wav l3-short-blocks.mp3;       check l3-short-blocks l3-short-blocks.mp3 limited
lame --quiet -t -b 320 -m s loud44.wav l3-loud.mp3;                 check l3-loud l3-loud.mp3 limited
lame --quiet -t -b 112 -m j -p sweep48.wav l3-crc48.mp3;            check l3-crc48 l3-crc48.mp3 limited
lame --quiet -t -b 96 -m j sweep32.wav l3-32k.mp3;                  check l3-32k l3-32k.mp3 limited
lame --quiet -t -b 64 -m j --lowpass 9 sweep22.wav l3-mpeg2-22k.mp3; check l3-mpeg2-22k l3-mpeg2-22k.mp3 limited
lame --quiet -t -b 64 -m s --lowpass 10 sweep24.wav l3-mpeg2-24k.mp3; check l3-mpeg2-24k l3-mpeg2-24k.mp3 limited
lame --quiet -t -b 32 -m m --lowpass 7 sweep16.wav l3-mpeg2-16k.mp3; check l3-mpeg2-16k l3-mpeg2-16k.mp3 limited

echo "== Layer II (twolame, ffmpeg)"
twolame --quiet -b 192 sweep44.wav l2-sweep44-stereo.mp2;           check l2-sweep44-stereo l2-sweep44-stereo.mp2 limited
twolame --quiet -b 128 -m j music44.wav l2-joint.mp2;               check l2-joint l2-joint.mp2 limited
twolame --quiet -b 64 -m m sweep44m.wav l2-mono.mp2;                check l2-mono l2-mono.mp2 limited
twolame --quiet -b 64 -m s sweep32.wav l2-32k-12sb.mp2;             check l2-32k-12sb l2-32k-12sb.mp2 limited
twolame --quiet -b 384 -m d -p sweep48.wav l2-dual-crc48.mp2;       check l2-dual-crc48 l2-dual-crc48.mp2 limited
twolame --quiet -b 64 sweep22.wav l2-mpeg2-22k.mp2;                 check l2-mpeg2-22k l2-mpeg2-22k.mp2 limited
twolame --quiet -b 32 -m m sweep16.wav l2-mpeg2-16k.mp2;            check l2-mpeg2-16k l2-mpeg2-16k.mp2 limited
# 96-byte frames: too short for the side to be read without a bounds test.
twolame --quiet -b 32 -m m sweep48m.wav l2-short-frames.mp2;        check l2-short-frames l2-short-frames.mp2 limited
ffmpeg -loglevel error -y -i sweep48.wav -c:a mp2 -b:a 192k l2-ffmpeg48.mp2;  check l2-ffmpeg48 l2-ffmpeg48.mp2 limited
ffmpeg -loglevel error -y -i sweep24.wav -c:a mp2 -b:a 64k l2-ffmpeg24.mp2;   check l2-ffmpeg24 l2-ffmpeg24.mp2 limited

echo "== the test writer (Layer I; Layer III intensity stereo and mixed blocks)"
for kind in layer1 layer1-joint layer1-mono intensity mixed lsf-intensity; do
  "$write" "$kind" 60 "w-$kind.bin" && check "w-$kind" "w-$kind.bin" limited
done

echo "== MPEG-2.5 (lame at 8 kHz) is refused"
signal tone8 8000 1 1 sine 440 vol -20dB
lame --quiet -t -b 16 tone8.wav mpeg25.mp3
if "${mpadec[@]}" mpeg25.mp3 mpeg25.wav >/dev/null 2>&1; then echo "mpeg25: decoded, should be refused"; failed=1; else echo "mpeg25: refused"; fi

# The streams must hold the features they stand for (counts from the decoder's own view).
covers() { # name pattern
  local line; line=$(sed -n 2p "$1.info")
  if grep -Eq "$2" <<<"$line"; then echo "$1:$line"; else echo "$1: does not show /$2/:$line"; failed=1; fi
}
echo "== Layer III features used"
covers l3-joint-ms 'mid/side [1-9]'
covers l3-short-blocks 'short [1-9]'
covers l3-crc48 'mid/side [1-9]'
covers w-intensity 'mid/side [1-9].*intensity [1-9]'
covers w-lsf-intensity 'intensity [1-9]'
covers w-mixed 'start [1-9].*short [1-9].*stop [1-9].*mixed [1-9]'

# How close the standard's test signal comes to the full-accuracy class (the output step
# truncates toward zero, which alone gives about twice the full-accuracy RMS limit).
echo "== full-accuracy class on the -20 dB sweep (informative)"
"$compare" l3-sweep44-stereo l3-sweep44-stereo.out.wav l3-sweep44-stereo.ref.f32 full
"$compare" l2-sweep44-stereo l2-sweep44-stereo.out.wav l2-sweep44-stereo.ref.f32 full
awk 'BEGIN { printf "limits: limited rms < %.3e; full rms < %.3e and max <= %.3e\n", 2^-11/sqrt(12), 2^-15/sqrt(12), 2^-14 }'
exit $failed
