#!/usr/bin/env bash
# Draws the choice buttons the game needs to start: SELECT.PNG (four stacked 400x40 states:
# normal, under the pointer, and two the game sets) drawn by ImageMagick, and its hit mask
# SELECT_i.bmp written by wddtool.
# Usage: scripts/choice-pictures.sh OUTDIR TOOLS   (TOOLS: the native tools' folder)
set -euo pipefail
out=$1
tools=$2
mkdir -p "$out"
convert -size 400x40 xc:'#203060' xc:'#5078c8' xc:'#604020' xc:'#303030' -append \
  -depth 8 "PNG24:$out/SELECT.PNG"
"$tools/wddtool" -m 400 40 "$out/SELECT_i.bmp"
