# Sourced by the GUI tests: a fresh game folder under the build tree, the real program started
# under Wine on the test display, its boxes answered with real key presses (xdotool).
# Arguments of every test: WIN_BIN (Marrowlight.exe, mlprobe.exe, vorbis.acm) and the test's
# own work folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/display-slot.sh"
WIN_BIN=$1
WORK=$2
: "${DISPLAY:?the GUI tests need DISPLAY (scripts/test.sh starts the displays)}"
export WINEDEBUG=-all
rm -rf "$WORK"
mkdir -p "$WORK"
GAME_PID=
FAIL_SAID=
fail() { echo "FAIL: $*" >&2; FAIL_SAID=1; game_kill; exit 1; }

# The Windows name of a host path, as the game sees it (Wine's drive Z: is the root). Worked out
# here rather than by winepath: one Wine start less per file, and a failed start under load would
# end the test without a word.
win_path() { # PATH
  local p=$1
  [ "${p:0:1}" = / ] || p=$PWD/$p
  printf 'Z:%s' "${p//\//\\}"
}
note() { echo "-- $*"; }

# A game folder: the program, the codec driver and empty archives written by the game's own
# archive writer (through the probe's "arc" command, which uses CArcWriter).
game_folder() { # DIR
  local dir=$1
  mkdir -p "$dir/Data"
  cp "$WIN_BIN/Marrowlight.exe" "$dir/"
  [ -f "$WIN_BIN/vorbis.acm" ] || fail "vorbis.acm is not built in $WIN_BIN"
  cp "$WIN_BIN/vorbis.acm" "$dir/"
  glyph_sheets
  probe arc "$(win_path "$dir/Data/GRP.ARC")" "${GLYPH_ENTRIES[@]}" >/dev/null || fail "cannot write GRP.ARC"
  probe arc "$(win_path "$dir/Data/SND.ARC")" >/dev/null || fail "cannot write SND.ARC"
  script_archive "$dir/Data/SCR.ARC"
}

# The bitmap font's three glyph sheets, drawn once per test from the installed Japanese font by the
# native tool glyphsheet; GLYPH_ENTRIES holds them as the probe's NAME=FILE archive entries.
GLYPH_ENTRIES=()
glyph_sheets() {
  local tools=${ML_HOST_TOOLS:?the GUI tests need ML_HOST_TOOLS (scripts/test.sh sets it)}
  local out=$WORK/glyphs f
  if [ ! -f "$out/SJIS_2B.png" ]; then
    mkdir -p "$out"
    "$tools/glyphsheet" "$out" || fail "cannot draw the glyph sheets"
  fi
  GLYPH_ENTRIES=()
  for f in SJIS_0B.png SJIS_1B.png SJIS_2B.png; do
    GLYPH_ENTRIES+=("$f=$(win_path "$out/$f")")
  done
  # The set-up loads the message window (window 100) with the font: a bare frame, written by the
  # native tool wddtool from its text form, travels with the sheets.
  if [ ! -f "$out/win_message.wdd" ]; then
    printf 'part 100 1 0 0 800 600 0 0 0 -\n' > "$out/win_message.txt"
    "$tools/wddtool" "$out/win_message.txt" "$out/win_message.wdd" || fail "cannot write win_message.wdd"
  fi
  GLYPH_ENTRIES+=("win_message\\win_message.wdd=$(win_path "$out/win_message.wdd")")
  # The choice buttons, which the set-up loads too.
  [ -f "$out/SELECT_i.bmp" ] || bash "$(dirname "${BASH_SOURCE[0]}")/../../scripts/choice-pictures.sh" "$out" "$tools" \
    || fail "cannot draw the choice buttons"
  GLYPH_ENTRIES+=("SELECT.PNG=$(win_path "$out/SELECT.PNG")" "SELECT_i.bmp=$(win_path "$out/SELECT_i.bmp")")
}

# The script archive: a main script that does nothing, one command a frame, until the game is
# closed (assembled and packed by the native tools yxasm and scrarc).
script_archive() { # PATH
  local tools=${ML_HOST_TOOLS:?the GUI tests need ML_HOST_TOOLS (scripts/test.sh sets it)}
  printf 'label main\nidle:\n  host 4\n  jmp idle\n' > "$WORK/main.txt"
  "$tools/yxasm" "$WORK/main.txt" -o "$WORK/main.YX" >/dev/null || fail "cannot assemble main.YX"
  "$tools/scrarc" pack "$1" "$WORK/main.YX" >/dev/null || fail "cannot write SCR.ARC"
}

# The probes (mlprobe, mediaprobe) answer 0 (yes) or 1 (no); anything else means one did not run
# to its answer (under load Wine sometimes fails to start a program, e.g. with 53): said on stderr,
# and anything but a posted message or a click (which may have gone out) is asked once more.
ask_probe() { # EXE COMMAND [ARGS...]
  local exe=$1 rc=0
  shift
  wine "$exe" "$@" | tr -d '\r' || rc=${PIPESTATUS[0]}
  if [ "$rc" -gt 1 ]; then
    echo "-- $(basename "$exe") $1: ended with $rc" >&2
    case $1 in
      post|minimize|click) ;;
      *) rc=0; wine "$exe" "$@" | tr -d '\r' || rc=${PIPESTATUS[0]} ;;
    esac
  fi
  return "$rc"
}
probe() { ask_probe "$WIN_BIN/mlprobe.exe" "$@"; }
media() { ask_probe "$WIN_BIN/mediaprobe.exe" "$@"; }

# Starts the game from the folder FROM (the caller's current directory), in the background.
game_start() { # EXE [FROM]
  local exe=$1 from=${2:-$(dirname "$1")}
  (cd "$from" && exec wine "$exe") &
  GAME_PID=$!
}

# Waits for the game to end and puts its exit code into GAME_RC (Wine gives -1 as 255).
GAME_RC=
game_wait_exit() { # SECONDS
  local i
  for i in $(seq 1 $(($1 * 10))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      GAME_RC=0
      wait "$GAME_PID" || GAME_RC=$?
      GAME_PID=
      return 0
    fi
    sleep 0.1
  done
  fail "the game did not end within $1 s"
}

# Waits up to SECONDS for a file that another program writes (0: it appeared). A program the
# game starts is a process of its own, and under load Wine takes seconds to start one.
wait_file() { # PATH SECONDS
  local i
  for i in $(seq 1 $(($2 * 10))); do
    [ -f "$1" ] && return 0
    sleep 0.1
  done
  [ -f "$1" ]
}

game_kill() {
  if [ -n "${GAME_PID:-}" ] && kill -0 "$GAME_PID" 2>/dev/null; then
    probe post 0x0002 0 0 >/dev/null 2>&1 || true   # WM_DESTROY ends it through its shutdown
    sleep 1
    kill "$GAME_PID" 2>/dev/null || true
  fi
  GAME_PID=
}
# A test that ends early through a failing command (set -e) says which one.
_gui_exit() { # RC COMMAND
  [ "$1" = 0 ] || [ -n "$FAIL_SAID" ] || echo "FAIL: exit $1 from: $2" >&2
  game_kill
}
trap '_gui_exit $? "$BASH_COMMAND"' EXIT

# Waits for a box and checks that its texts hold every WANT (UTF-8).
BOX_OUT=
expect_box() { # WANT...
  local out want
  out=$(probe box 20000) || fail "no box appeared (wanted: $1)"
  BOX_OUT=$out
  echo "$out" | sed 's/^/   box: /'
  for want in "$@"; do
    echo "$out" | grep -F -- "$want" >/dev/null || fail "the box does not say: $want"
  done
}

# Fails when the game shows no main window (after a refusal).
expect_no_window() {
  if probe info >/dev/null 2>&1; then fail "a main window exists"; fi
}

# Answers the box with a real key press: Return takes the default button, y/n the mnemonics.
answer() { # KEY
  # Without a window manager the keyboard follows the pointer: put it over the box first,
  # wherever an earlier test left it. Its middle, because the X window holds only the client
  # area (no window manager draws a caption).
  local rect x y w h
  rect=$(echo "$BOX_OUT" | sed -n 's/^rect=//p' | head -n1)
  if [ -n "$rect" ]; then
    IFS=',x' read -r x y w h <<<"$rect"
    xdotool mousemove $((x + w / 2)) $((y + h / 2))
  fi
  xdotool key "$1"
  local i
  for i in $(seq 1 100); do
    probe nobox && return 0
    sleep 0.1
  done
  fail "the box did not close after $1"
}

# The window's close box after the quiet first second: the quit question, answered Yes.
quit_game() {
  sleep 1.1
  probe post 0x0112 0xF060 0 || fail "post SC_CLOSE"     # the close box
  expect_box "本当に終了しますか？"
  answer y
  game_wait_exit 40
}

# REPORT.log and ERRORLOG.TXT as UTF-8 without carriage returns.
log_text() { # FILE
  [ -f "$1" ] || return 0
  iconv -f CP932 -t UTF-8 "$1" | tr -d '\r'
}

# The client area's screen position into OX and OY.
find_origin() {
  local o
  o=$(probe info | sed -n 's/^origin=//p')
  [ -n "$o" ] || fail "no client origin"
  OX=${o%,*} OY=${o#*,}
}
