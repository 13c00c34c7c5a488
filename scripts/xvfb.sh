# Sourced: ml_start_xvfb [SCREEN] starts a private Xvfb (default 1024x768x24) on a display number
# it picks itself (-displayfd: no guess from lock files, which runs in another chroot or container
# cannot see), exports DISPLAY and sets ML_XVFB_PID. Fails when the server does not come up.
ml_start_xvfb() {
  local screen=${1:-1024x768x24} numfile n _
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
  ML_XVFB_PID=$!
  # The number, ended by a newline, comes once the server accepts connections.
  for _ in $(seq 1 300); do
    [ "$(wc -l <"$numfile")" -ge 1 ] && break
    kill -0 "$ML_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  n=$(tr -dc 0-9 <"$numfile")
  rm -f "$numfile"
  if [ -z "$n" ] || ! kill -0 "$ML_XVFB_PID" 2>/dev/null; then
    echo "Xvfb ($screen) did not start" >&2
    kill "$ML_XVFB_PID" 2>/dev/null || true
    return 1
  fi
  export DISPLAY=":$n"
}
