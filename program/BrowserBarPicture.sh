#!/usr/bin/env bash
# Makes the browser's button-bar picture BROWSER.png (800 x 35, 8-bit RGB, as the picture loader
# takes it): a dark blue gradient with a light line along its top edge. The game reads it from the
# graphics archive; the picture is made from this text, never kept as a file in the repository.
# Usage: BrowserBarPicture.sh OUTPUT.png
set -euo pipefail
out=${1:?usage: BrowserBarPicture.sh OUTPUT.png}
mkdir -p "$(dirname "$out")"
convert -size 800x35 gradient:'#3A4466-#181C2C' \
  -fill '#8890B0' -draw 'line 0,0 799,0' \
  -define png:color-type=2 -depth 8 "PNG24:$out"
