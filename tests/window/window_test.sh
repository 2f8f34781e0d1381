#!/usr/bin/env bash
# Runs the client under Xvfb and checks its window: the title and the size from config.json, then a
# clean close with exit code 0.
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

close_client "$work" || status=1
# The server drops the window once it has seen the client go.
window_gone() { ! xwininfo -name "Window Test" >/dev/null 2>&1; }
wait_for window_gone || { echo "window still there after exit"; status=1; }
exit $status
