#!/usr/bin/env bash
# Runs the client under Xvfb and checks its window: the title and the size from config.json, the
# display kept open from start-up on, then a clean close with exit code 0.
# Usage: window_test.sh CLIENT PROJECT_DIR WORK_DIR
set -u
client=$1 project=$2 work=$3
for tool in Xvfb xwininfo xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh installs it)"; exit 1; }
done
rm -rf "$work" && mkdir -p "$work/writable"

. "$(dirname "$0")/xvfb.sh"
start_xvfb "$work" || exit 1
start_client "$client" "$project" "$work" || exit 1

window_info() { xwininfo -name "Window Test" >"$work/xwininfo.txt" 2>/dev/null; }
if ! wait_for window_info; then
  echo "no window titled 'Window Test'"; cat "$work/client.log"; exit 1
fi
width=$(sed -n 's/^ *Width: *//p' "$work/xwininfo.txt")
height=$(sed -n 's/^ *Height: *//p' "$work/xwininfo.txt")
echo "window 'Window Test': ${width}x${height}"
status=0
if [ "$width" != 480 ] || [ "$height" != 320 ]; then
  echo "expected 480x320 (config.json 320x480 with isLandscape true)"; status=1
fi

# From its first connection to the display until it is told to close, the client keeps one open (the
# DPI read and the window share it): an X server left without clients resets (unless told not to, as
# here) and drops a connection that arrives meanwhile, the window's among them.
read -r opened closed < <(
  sed -n 's/.* client \([0-9]*\) connected from .*pid=\([0-9]*\) .*/open \1 \2/p
          s/.* client \([0-9]*\) disconnected$/close \1/p' "$work/xvfb.log" |
    awk -v pid="$client_pid" '$1 == "open" { owner[$2] = $3; if ($3 == pid) opened++ }
                              $1 == "close" { if (owner[$2] == pid) closed++; delete owner[$2] }
                              END { print opened + 0, closed + 0 }')
echo "the client's display connections before the close: $opened opened, $closed closed"
if [ "$opened" -eq 0 ]; then
  echo "the server logged no connection of the client (pid $client_pid)"; status=1
elif [ "$closed" -ne 0 ]; then
  echo "the client closed the display during start-up"; status=1
fi

close_client "$work" || status=1
# The server drops the window once it has seen the client go.
window_gone() { ! xwininfo -name "Window Test" >/dev/null 2>&1; }
wait_for window_gone || { echo "window still there after exit"; status=1; }
exit $status
