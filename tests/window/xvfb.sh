# Sourced by the window tests: a private Xvfb display and a patient wait.
# Usage: . xvfb.sh; start_xvfb WORK_DIR (exports DISPLAY; the EXIT trap stops the server).

# Waits up to about 90 s for a condition (the whole suite may be loading the machine), checking ten
# times a second.
wait_for() {
  for _ in $(seq 900); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

xvfb_pid=""
stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}

start_xvfb() {
  local work=$1
  # Xvfb picks a free display number itself and writes it to the file once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  display_ready() { [ -s "$work/display" ] && xdpyinfo -display ":$(head -n1 "$work/display")" >/dev/null 2>&1; }
  wait_for display_ready || { echo "Xvfb did not start"; cat "$work/xvfb.log"; return 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
}
