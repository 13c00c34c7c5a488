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

# Sound goes to a file through ALSA's file plugin over the null device.
if [ ! -f "$HOME/.asoundrc" ]; then
  cat > "$HOME/.asoundrc" <<ASOUND
pcm.!default { type file; slave.pcm "null"; file "$ML_WINE_ROOT/sound-out.raw"; format "raw" }
ASOUND
fi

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
