#!/usr/bin/env bash
# A display test's surroundings: its own display of the pool, with that display's X server,
# prefix copy (whose user folders lead to its home), sound file and running wineserver.
set -euo pipefail
source "$(dirname "$0")/../../scripts/display-slot.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
slot=${ML_DISPLAY_SLOT:?no display of the pool was given (CTest without the resource file?)}
dir=$ML_WINE_ROOT/display-$slot
echo "display $slot: DISPLAY=$DISPLAY WINEPREFIX=$WINEPREFIX HOME=$HOME"

[ "$WINEPREFIX" = "$dir/prefix" ] || fail "WINEPREFIX is $WINEPREFIX"
[ "$HOME" = "$dir/home" ] || fail "HOME is $HOME"
[ "$(xdotool getdisplaygeometry)" = "1024 768" ] || fail "the X server of $DISPLAY does not answer as 1024x768"
grep -qF "$dir/sound-out.raw" "$HOME/.asoundrc" || fail "the sound goes elsewhere: $(cat "$HOME/.asoundrc")"
desktop=$(readlink "$WINEPREFIX/drive_c/users/$(id -un)/Desktop")
[ "$desktop" = "$HOME" ] || fail "the prefix's Desktop leads to $desktop"

# The display's own persistent wineserver is up before the test starts.
# (A wineserver works in its prefix's server folder, named after the prefix's device and inode.)
read -r dev ino < <(stat -c '%d %i' "$WINEPREFIX")
want=server-$(printf '%x-%x' "$dev" "$ino")
running=0
for pid in $(pgrep wineserver || true); do
  [[ $(readlink "/proc/$pid/cwd" 2>/dev/null) == */"$want" ]] && running=1
done
[ "$running" = 1 ] || fail "no wineserver runs for $WINEPREFIX"
out=$(wine cmd /c echo pool-ok </dev/null 2>/dev/null | tr -d '\r')
[ "$out" = pool-ok ] || fail "wine on display $slot said: $out"
echo "ok"
