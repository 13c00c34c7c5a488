#!/usr/bin/env bash
# Benchmarks of the demo game under Wine: programs to run by hand, not tests. Each makes the
# demo's game folder afresh in build/bench/game (no Save folder) and plays it on a private Xvfb
# with a copy of the Wine prefix, through the pointer as a player would (tests/demo/demo-lib.sh):
# the title's start button, auto mode switched on again whenever it is off, a choice clicked
# (first one, then the other), the web page closed by its bar's first button.
#   scripts/bench-demo.sh frames [SECONDS]   frame pacing in the 3D mode over SECONDS (default 60)
#       of auto-mode text: frames presented per second and the longest interval between two,
#       from Wine's trace of the Direct3D 8 Present calls, stamped as they arrive. Only the spans
#       between two looks at the screen that both saw text with auto mode on count, so the movie,
#       the web page, the title and the fades between scenes (which present no frames or are not
#       text) stay out
#   scripts/bench-demo.sh soak [MINUTES]     the demo looping in auto mode (default 10 minutes):
#       the game process's memory (VmRSS), open descriptors and threads every 10 s, error-log
#       lines. Bound: after the first two minutes the memory grows by at most 16 MB, and the
#       descriptors and threads not at all. The player lets the movie play to its end, as one
#       watching in auto mode would: under Wine 8 a movie stopped before its end (by a click)
#       leaves two sockets and about 0.5 MB behind, whatever the game does. That is Wine's MPEG
#       splitter (its GStreamer filter), with a picture or without, with any renderer; a movie
#       that runs out leaves nothing. Seeking to the end before the stop would dodge it, but
#       there Wine now and then never reports the end and then hangs in the stop
#       In the 2D mode (DrawMode=1) the memory climbs by about 1.7 MB a minute for as long as
#       the game draws, while the heap's blocks, our DIB sections and the GDI objects stay level:
#       that is Wine 8's DirectDraw, which keeps some bytes for every blit of the offscreen
#       surface to the primary (about 650 in the game, 200 bare) and about 35 for every GetDC of
#       it, and the 2D mode presents each frame by such a blit (some 50 a second); with the
#       blits of unchanged frames left out the climb was about 0.2 MB a minute. The ddraw
#       benchmark below shows it bare
#   scripts/bench-demo.sh ddraw [CALLS]      those DirectDraw calls bare (bench_bare_ddraw.exe, CALLS
#       of each, default 6000): the private bytes each call leaves behind, plain GDI as the control
#   scripts/bench-demo.sh startup [ROUNDS]   start-up (default 5 rounds): from the process start to
#       the window shown, and to the title's first picture presented, against the same for the
#       bare Win32 window program bench_bare_window.exe; medians and their ratio
# Needs scripts/build.sh done (ML_BUILD as there). Set ML_BENCH_DRAWMODE=1 for the 2D emulation
# mode in soak and startup.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export ML_BUILD="${ML_BUILD:-$root/build}"
what=${1:?usage: bench-demo.sh frames|soak|ddraw|startup [AMOUNT]}
amount=${2:-}
win_bin=$ML_BUILD/win/bin
bench=$ML_BUILD/bench
source "$root/scripts/wine-env.sh"
ml_wine_prefix
mkdir -p "$bench/home"
ml_copy_prefix "$WINEPREFIX" "$bench/prefix"
export WINEPREFIX=$bench/prefix HOME=$bench/home
ml_sound_file
ml_start_xvfb
ml_start_wineserver
stop_all() {
  game_kill
  wineserver -k 2>/dev/null || true
  kill "$ML_XVFB_PID" 2>/dev/null || true
}
# The GUI tests' hand and eye.
set -- "$win_bin" "$bench/work"
export ML_HOST_TOOLS=$ML_BUILD/native/bin
source "$root/tests/program/gui-lib.sh"
trap stop_all EXIT
DEMO_TESTS=$root/tests/demo
source "$DEMO_TESTS/demo-lib.sh"
G=$bench/game
rm -rf "$G"
bash "$root/scripts/make-demo.sh" "$G" >/dev/null
mkdir -p "$G/Save"
printf '[SYSCONFIG]\r\nScreenMode=0\r\nDrawMode=%s\r\nParticle=2\r\n' "${ML_BENCH_DRAWMODE:-0}" > "$G/Save/SYSCONFIG.INI"

# The player: one look at the screen and one action.
SKY="26 42 74" NIGHT="64 32 96" BUTTON="36 52 90" CHOICE="32 48 96" AUTO_ON="208 152 48" BAR="41 48 73"
choice_y=170 held=0 last_box= starts=0
LOOKS=   # when set, a file that gets one line per look: the time and "text" or "other"
play_step() {
  shot look
  if [ -n "$LOOKS" ]; then
    local seen=other
    [ "$(ink_pixels look $MSG_BOX)" -gt 150 ] && is_colour look 735 579 $AUTO_ON && seen=text
    echo "$(date +%s.%N) $seen" >> "$LOOKS"
  fi
  if is_colour look 100 250 $SKY && is_colour look 310 455 $BUTTON; then
    click 400 320 1 0.5; at 700 100
    starts=$((starts + 1))
    return
  fi
  # The movie (its night sky, demo/movie/memory.mvg, which no scene has; under Wine the web page
  # is white) runs out by itself: no click, not even the one that would switch auto mode on.
  if is_colour look 400 30 $NIGHT || is_colour look 100 30 $NIGHT; then
    held=0
    return
  fi
  # The web page over the game: its bar's picture right of the buttons; the first button closes it.
  if is_colour look 700 582 $BAR && is_colour look 400 300 255 255 255; then
    click 105 582 1 0.5; at 700 100
    return
  fi
  if is_colour look 590 185 $CHOICE; then
    click 400 "$choice_y" 1 0.5; at 700 100
    choice_y=$((choice_y == 170 ? 222 : 170))
    return
  fi
  local box
  box=$(box_print look)
  if [ "$(ink_pixels look $MSG_BOX)" -gt 150 ]; then
    held=0
    is_colour look 735 579 $AUTO_ON || { click 760 579 1 0.3; at 700 100; }
    return
  fi
  # An empty message box that stays so: the web page holds the story.
  if [ "$box" = "$last_box" ]; then held=$((held + 1)); else held=0; fi
  last_box=$box
  if [ "$held" -ge 8 ]; then click 105 582 1 0.3; at 700 100; held=0; fi
}
play_for() { # SECONDS
  local end=$(( $(date +%s) + $1 ))
  while [ "$(date +%s)" -lt "$end" ]; do play_step; sleep 0.5; done
}
game_pid_of() { pgrep -f "$G/Marrowlight.exe" | head -1; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
now_ms() { date +%s%3N; }

case $what in
frames)
  seconds=${amount:-60}
  stamps=$bench/present.txt
  LOOKS=$bench/looks.txt
  : > "$LOOKS"
  # Wine's trace lines of the device's Present calls, stamped with the time they arrive.
  (cd "$G" && WINEDEBUG=-all,trace+d3d8 exec wine Marrowlight.exe) 2> >(python3 -u -c '
import sys, time
out = open(sys.argv[1], "w")
for line in sys.stdin:
    if "d3d8_device_Present" in line:    # the swapchain traces each one again
        out.write("%.6f\n" % time.time()); out.flush()
' "$stamps") &
  GAME_PID=$!
  probe ready 45000 >/dev/null || fail "the main window did not appear"
  find_origin
  # Seconds of auto-mode text seen so far: the spans between two looks that both saw it.
  text_seconds() {
    awk '$2 == "text" && prev == "text" { s += $1 - t } { t = $1; prev = $2 } END { printf "%d\n", s }' "$LOOKS"
  }
  give_up=$(( $(date +%s) + 6 * seconds + 60 ))
  while [ "$(text_seconds)" -lt "$seconds" ]; do
    [ "$(date +%s)" -lt "$give_up" ] || fail "frames: only $(text_seconds) s of auto-mode text seen"
    play_step; sleep 0.5
  done
  python3 - "$stamps" "$LOOKS" <<'PY'
import sys
stamps = [float(l) for l in open(sys.argv[1])]
looks = [(float(t), seen) for t, seen in (l.split() for l in open(sys.argv[2]))]
# The counted spans, joined where they touch: [start, end] of auto-mode text.
spans = []
for (t0, s0), (t1, s1) in zip(looks, looks[1:]):
    if s0 == s1 == "text":
        if spans and spans[-1][1] == t0:
            spans[-1][1] = t1
        else:
            spans.append([t0, t1])
total = sum(b - a for a, b in spans)
frames, gaps = 0, []
for a, b in spans:
    t = [x for x in stamps if a <= x <= b]
    frames += len(t)
    gaps += [y - x for x, y in zip(t, t[1:])]
if not gaps:
    sys.exit("frames: no Present calls were traced during auto-mode text")
print("frames: %d presented in %.1f s of auto-mode text (%d spans): %.1f frames per second (target 60)"
      % (frames, total, len(spans), frames / total))
late = sum(g > 0.020 for g in gaps)
print("frames: longest interval %.1f ms; intervals over 20 ms: %d of %d (%.1f%%)"
      % (max(gaps) * 1000, late, len(gaps), 100.0 * late / len(gaps)))
PY
  ;;
soak)
  minutes=${amount:-10}
  game_start "$G/Marrowlight.exe"
  probe ready 45000 >/dev/null || fail "the main window did not appear"
  find_origin
  pid=$(game_pid_of)
  [ -n "$pid" ] || fail "no game process"
  end=$(( $(date +%s) + minutes * 60 ))
  start=$(date +%s) base=
  echo "soak: seconds rss_kb fds threads errorlog_lines"
  while [ "$(date +%s)" -lt "$end" ]; do
    play_for 10
    kill -0 "$pid" 2>/dev/null || fail "the game ended during the soak"
    rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status")
    threads=$(awk '/^Threads/ { print $2 }' "/proc/$pid/status")
    fds=$(ls "/proc/$pid/fd" | wc -l)
    errors=$(log_text "$G/ERRORLOG.TXT" | wc -l)
    t=$(( $(date +%s) - start ))
    echo "soak: $t $rss $fds $threads $errors"
    # The base: the first sample after two minutes outside the movie (whose threads end with it).
    if [ "$t" -ge 120 ] && { [ -z "$base" ] || [ "$threads" -lt "$base_threads" ]; }; then
      base=$rss base_fds=$fds base_threads=$threads
    fi
  done
  [ -n "$base" ] || { base=$rss base_fds=$fds base_threads=$threads; }
  growth=$((rss - base))
  verdict=ok
  [ "$growth" -le 16384 ] || verdict="GROWS"
  [ "$fds" -le "$base_fds" ] || verdict="$verdict, descriptors grow ($base_fds to $fds)"
  [ "$threads" -le "$base_threads" ] || verdict="$verdict, threads grow ($base_threads to $threads)"
  [ "$errors" = 0 ] || verdict="$verdict, $errors error-log lines"
  echo "soak: the story started $starts times from the title"
  echo "soak: memory $base kB after two minutes, $rss kB at the end (growth $growth kB, bound 16384 kB): $verdict"
  ;;
ddraw)
  wine "$win_bin/bench_bare_ddraw.exe" "${amount:-6000}"
  ;;
startup)
  rounds=${amount:-5}
  shown_for() { # NAME: milliseconds until a visible window of that name exists
    local from=$1 name=$2
    until xdotool search --onlyvisible --name "^$name\$" >/dev/null 2>&1; do sleep 0.01; done
    echo $(( $(now_ms) - from ))
  }
  : > "$bench/bare.txt"; : > "$bench/game.txt"; : > "$bench/title.txt"
  for i in $(seq 1 "$rounds"); do
    from=$(now_ms)
    wine "$win_bin/bench_bare_window.exe" & bare=$!
    shown_for "$from" BareWindow >> "$bench/bare.txt"
    kill "$bare" 2>/dev/null || true; wait "$bare" 2>/dev/null || true
    from=$(now_ms)
    game_start "$G/Marrowlight.exe"
    shown_for "$from" Marrowlight >> "$bench/game.txt"
    find_origin
    # The title fades in from black: its first picture presented is the first frame that is not black.
    until [ "$(import -window root -crop "1x1+$((OX + 100))+$((OY + 250))" -format '%[fx:int(255*b)]' info: 2>/dev/null || echo 0)" -gt 0 ]; do :; done
    echo $(( $(now_ms) - from )) >> "$bench/title.txt"
    game_kill
    sleep 1
  done
  b=$(median < "$bench/bare.txt") g=$(median < "$bench/game.txt") t=$(median < "$bench/title.txt")
  echo "startup: bare window shown after $b ms; the game's window after $g ms; its title's first picture after $t ms (medians of $rounds)"
  python3 -c "import sys; b, g, t = map(float, sys.argv[1:]); print('startup: ratio to the bare window: %.2f (window), %.2f (title picture)' % (g / b, t / b))" "$b" "$g" "$t"
  ;;
*)
  echo "usage: bench-demo.sh frames|soak|ddraw|startup [AMOUNT]" >&2; exit 2 ;;
esac
