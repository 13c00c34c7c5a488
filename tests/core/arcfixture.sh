#!/usr/bin/env bash
# Makes the packed-archive fixture in a test's work folder with the native arctool:
# Data/SND.ARC holding three entries, one of them with a Shift-JIS name, and a loose Data/SND/se01.txt.
set -euo pipefail
work=$1
tool=$2
mkdir -p "$work/Data/SND" "$work/src"
cd "$work/src"
printf 'archived se01' > se01.txt
printf 'only in the archive' > se02.txt
printf 'katakana so' > "$(printf '\x83\x5c.txt')"
"$tool" pack ../Data/SND.ARC se01.txt se02.txt "$(printf '\x83\x5c.txt')"
printf 'loose se01' > ../Data/SND/se01.txt
