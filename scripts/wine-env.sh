# Sourced: the environment for running the Windows programs under Wine, all inside the build tree.
# Needs ML_BUILD (the build root). Exports WINEPREFIX, HOME, LANG, WINEDEBUG, WINEDLLOVERRIDES.
: "${ML_BUILD:?ML_BUILD must be set}"
export ML_WINE_ROOT="$ML_BUILD/wine"
export WINEPREFIX="$ML_WINE_ROOT/prefix"
export HOME="$ML_WINE_ROOT/home"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LANG=ja_JP.UTF-8
export LC_ALL=ja_JP.UTF-8
export WINEARCH=win32
mkdir -p "$HOME"

# Sound goes to a file beside HOME through ALSA's file plugin over the null device.
ml_sound_file() {
  [ -f "$HOME/.asoundrc" ] && return 0
  cat > "$HOME/.asoundrc" <<ASOUND
pcm.!default { type file; slave.pcm "null"; file "$(dirname "$HOME")/sound-out.raw"; format "raw" }
ASOUND
}
ml_sound_file

ml_wine_prefix() { # creates and configures the prefix once
  [ -f "$WINEPREFIX/.ml-ready-v2" ] && return 0
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
  # A crashing test program must fail, not wait behind Wine's crash dialog.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Direct3D' /v VideoMemorySize /t REG_SZ /d 128 /f >/dev/null 2>&1
  local face
  for face in "ＭＳ ゴシック" "ＭＳ Ｐゴシック" "MS Gothic" "MS PGothic" "ＭＳ 明朝" "MS Mincho"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /t REG_SZ /d "IPAGothic" /f >/dev/null 2>&1
  done
  wineserver -w
  touch "$WINEPREFIX/.ml-ready-v2"
}

ml_start_wineserver() { # persistent server; its service processes must not hold the caller's pipes
  wineserver -p 2>/dev/null || true   # one may be running already for this prefix
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

# ml_start_xvfb [SCREEN]: a private X server, DISPLAY and ML_XVFB_PID.
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

ml_copy_prefix() { # FROM TO: a copy of the prefix whose program and font files are hard links
  rm -rf "$2"
  cp -al "$1" "$2"
  # Wine rewrites its settings files (the registry, .ini files) in place: those are real copies.
  (cd "$1" && find . -type f ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' \
      -o -iname '*.nls' -o -iname '*.tt[fc]' -o -iname '*.fon' -o -iname '*.tlb' -o -iname '*.ocx' \
      -o -iname '*.cpl' -o -iname '*.acm' -o -iname '*.ax' -o -iname '*16' \) -print0 |
    xargs -0 -r cp -p --parents --remove-destination -t "$2")
}

# The display pool of a test run: COUNT displays, each with an X server, a copy of the prefix,
# a home (so a sound output file) and a persistent wineserver of its own, so that the tests that
# show windows run side by side without taking each other's focus or the game's single-instance
# lock. CTest hands them out as the resource "display" of $ML_WINE_ROOT/displays.json; a test's
# launcher picks its display up through scripts/display-slot.sh. Needs ml_wine_prefix done.
ml_start_display_pool() { # COUNT
  local i ids=() failed=0
  ML_POOL_COUNT=$1
  for i in $(seq 1 "$1"); do
    _ml_start_pool_display "$i" &
  done
  for i in $(seq 1 "$1"); do wait -n || failed=1; done
  [ "$failed" = 0 ] || { echo "the display pool did not start" >&2; return 1; }
  for i in $(seq 1 "$1"); do ids+=("{\"id\": \"$i\", \"slots\": 1}"); done
  local IFS=,
  printf '{"version": {"major": 1, "minor": 0},\n "local": [{"display": [%s]}]}\n' "${ids[*]}" \
    > "$ML_WINE_ROOT/displays.json"
}

_ml_start_pool_display() { # N (in a subshell of its own)
  local dir=$ML_WINE_ROOT/display-$1
  mkdir -p "$dir/home"
  ml_copy_prefix "$WINEPREFIX" "$dir/prefix"
  # The user's folders (Desktop, Documents, ...) are links to HOME: to this display's home.
  local link target
  for link in "$dir"/prefix/drive_c/users/*/*; do
    [ -L "$link" ] || continue
    target=$(readlink "$link")
    case $target in "$HOME"|"$HOME"/*) ln -sfn "$dir/home${target#"$HOME"}" "$link" ;; esac
  done
  export WINEPREFIX=$dir/prefix HOME=$dir/home
  ml_sound_file
  ml_start_xvfb || return 1
  echo "$ML_XVFB_PID" > "$dir/xvfb.pid"
  cat > "$dir/env.sh" <<ENV
export DISPLAY=$DISPLAY
export WINEPREFIX=$WINEPREFIX
# A test that brings a home of its own keeps it.
if [ "\$HOME" = "$ML_WINE_ROOT/home" ]; then export HOME=$HOME; fi
ENV
  ml_start_wineserver
}

ml_stop_display_pool() {
  local i dir
  for i in $(seq 1 "${ML_POOL_COUNT:-0}"); do
    dir=$ML_WINE_ROOT/display-$i
    WINEPREFIX=$dir/prefix wineserver -k 2>/dev/null || true
    [ -f "$dir/xvfb.pid" ] && kill "$(cat "$dir/xvfb.pid")" 2>/dev/null || true
  done
}
