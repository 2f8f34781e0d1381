#!/usr/bin/env bash
# Runs the demo project as ./run.sh does, headless: it must save one frame as a PNG under the writable
# path and end by itself with exit code 0.
# Usage: demo_test.sh CLIENT DEMO_DIR WORK_DIR
set -u
client=$1 demo=$2 work=$3
rm -rf "$work" && mkdir -p "$work/writable"
CLIENT_HEADLESS=1 timeout 90 "$client" -workdir "$demo" -writable-path "$work/writable/" >"$work/client.log" 2>&1
rc=$?
echo "client exit code: $rc"
status=0
[ "$rc" -eq 0 ] || status=1
if ! head -c 8 "$work/writable/demo_frame.png" 2>/dev/null | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a"; then
  echo "no PNG at $work/writable/demo_frame.png"; status=1
fi
[ "$status" -eq 0 ] || cat "$work/client.log"
exit $status
