#!/usr/bin/env bash
# Runs the demo project as ./run.sh does, headless and with the test game server: it must save one
# frame as a PNG and its QR code under the writable path, show each of its roads in the log, and end
# by itself with exit code 0.
# Usage: demo_test.sh CLIENT DEMO_DIR WORK_DIR
set -u
client=$1 demo=$2 work=$3
rm -rf "$work" && mkdir -p "$work/writable"
peer="$(cd "$(dirname "$0")/../scripts/common" && pwd)/test_peer.sh"
bin="$(cd "$(dirname "$client")" && pwd)"
(cd "$work/writable" && TEST_BIN_DIR="$bin" "$peer" start game_server game_server) || exit 1
trap '(cd "$work/writable" && "$peer" stop game_server)' EXIT
CLIENT_HEADLESS=1 timeout 90 "$client" -workdir "$demo" -writable-path "$work/writable/" >"$work/client.log" 2>&1
rc=$?
echo "client exit code: $rc"
status=0
[ "$rc" -eq 0 ] || status=1
for png in demo_frame.png demo_qr.png; do
  if ! head -c 8 "$work/writable/$png" 2>/dev/null | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a"; then
    echo "no PNG at $work/writable/$png"; status=1
  fi
done
for line in "network: packet back 1/1: id 42, name \"demo player\", score 1099511627776" \
            "network: the connection failed or the server closed it" \
            "fish: loaded 3 of 3 path files" "fish: path 1 lasts 6000 ms" \
            "storage: value file 'demo_settings' says this is run 1" "storage: high score 1: run 1" \
            "qr: saved the code to" "demo done (network: closed)"; do
  grep -qF "$line" "$work/client.log" || { echo "missing in the log: $line"; status=1; }
done
if grep -q "script error\|LUA ERROR" "$work/client.log"; then echo "a script error"; status=1; fi
[ "$status" -eq 0 ] || cat "$work/client.log"
exit $status
