# Sourced by the window tests: a private Xvfb display, the client with a window on it, and a patient
# wait. Usage: . xvfb.sh; start_xvfb WORK_DIR; start_client CLIENT PROJECT_DIR WORK_DIR; ...;
# close_client WORK_DIR. start_client fails, saying why, when the client made no window. The EXIT
# trap stops the client, the server and what stop_extra stops.

# Waits up to about 90 s for a condition (the whole suite may be loading the machine), checking ten
# times a second.
wait_for() {
  for _ in $(seq 900); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

xvfb_pid="" client_pid=""
stop_extra() { :; }
cleanup() {
  [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null
  stop_extra
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

start_xvfb() {
  local work=$1
  # Xvfb picks a free display number itself and writes it to the file once it accepts clients. By
  # default it resets whenever its last client leaves (xdpyinfo below, each xwininfo and xclip) and
  # drops the connections still being set up then; -noreset keeps it as it is. -audit 4 logs each
  # connection and disconnection with the process behind it.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -audit 4 3>"$work/display" \
       >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  display_ready() { [ -s "$work/display" ] && xdpyinfo -display ":$(head -n1 "$work/display")" >/dev/null 2>&1; }
  wait_for display_ready || { echo "Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}

start_client() {
  unset CLIENT_HEADLESS
  # The X11 driver or nothing: a silent fall-back to an off-screen driver would show no window.
  export SDL_VIDEODRIVER=x11
  # The display libraries (D-Bus, the X11 video driver) keep allocations until exit that the leak
  # checker cannot attribute; leaks of the client's own code are checked by the headless tests.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  "$1" -workdir "$2" -writable-path "$3/writable/" >"$3/client.log" 2>&1 &
  client_pid=$!
  # A window test must not pass or fail as a headless run: the view says which it made, and why.
  local log=$3/client.log
  view_made() { grep -q "GLViewImpl: \(window\|headless\)" "$log" || ! kill -0 "$client_pid" 2>/dev/null; }
  wait_for view_made
  grep -q "GLViewImpl: window" "$log" && return 0
  local why
  why=$(grep -m1 "GLViewImpl: headless" "$log" || echo "its log names no view")
  echo "FAIL: the client made no window on $DISPLAY: $why"
  cat "$log"
  return 1
}

# The project's script ends its run when the file "close" appears in its writable path; false (with
# the client's log) unless it then exits with 0.
close_client() {
  touch "$1/writable/close"
  wait "$client_pid"
  local rc=$?
  client_pid=""
  echo "client exit code: $rc"
  [ "$rc" -eq 0 ] || { cat "$1/client.log"; return 1; }
}
