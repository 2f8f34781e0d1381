#!/usr/bin/env bash
# Runs the demo project as ./run.sh does, headless and with the test game server: it must save one
# frame as a PNG (showing what the demo drew) and its QR code under the writable path, show each of
# its roads in the log, and end by itself with exit code 0. With "blocked", folders stand where the
# two pictures go: the demo must say that it could not save them, never that it did.
# Usage: demo_test.sh CLIENT DEMO_DIR WORK_DIR [blocked]
set -u
client=$1 demo=$2 work=$3 mode=${4:-}
rm -rf "$work" && mkdir -p "$work/writable"
pictures="demo_frame.png demo_qr.png"
saved_lines=("saved one frame to" "qr: saved the code to")
failed_lines=("could not save the frame" "qr: could not save the code")
if [ "$mode" = blocked ]; then
  for png in $pictures; do mkdir "$work/writable/$png"; done
  expected_lines=("${failed_lines[@]}") absent_lines=("${saved_lines[@]}")
else
  expected_lines=("${saved_lines[@]}") absent_lines=("${failed_lines[@]}")
fi
peer="$(cd "$(dirname "$0")/../scripts/common" && pwd)/test_peer.sh"
bin="$(cd "$(dirname "$client")" && pwd)"
(cd "$work/writable" && TEST_BIN_DIR="$bin" "$peer" start game_server game_server) || exit 1
trap '(cd "$work/writable" && "$peer" stop game_server)' EXIT
CLIENT_HEADLESS=1 timeout 90 "$client" -workdir "$demo" -writable-path "$work/writable/" >"$work/client.log" 2>&1
rc=$?
echo "client exit code: $rc"
status=0
[ "$rc" -eq 0 ] || status=1
if [ "$mode" != blocked ]; then
  for png in $pictures; do
    if ! head -c 8 "$work/writable/$png" 2>/dev/null | od -An -tx1 | grep -q "89 50 4e 47 0d 0a 1a 0a"; then
      echo "no PNG at $work/writable/$png"; status=1
    fi
  done
fi
for line in "network: packet back 1/1: id 42, name \"demo player\", score 1099511627776" \
            "network: the connection failed or the server closed it" \
            "fish: loaded 3 of 3 path files" "fish: path 1 lasts 6000 ms" \
            "storage: value file 'demo_settings' says this is run 1" "storage: high score 1: run 1" \
            "${expected_lines[@]}" "demo done (network: closed)"; do
  grep -qF "$line" "$work/client.log" || { echo "missing in the log: $line"; status=1; }
done
for line in "${absent_lines[@]}"; do
  if grep -qF "$line" "$work/client.log"; then echo "in the log, but it did not happen: $line"; status=1; fi
done
if grep -q "script error\|LUA ERROR" "$work/client.log"; then echo "a script error"; status=1; fi
# The frame shows what the demo drew where it drew it (x, y from the top left; each channel within 3):
# the network light blue (closed after the round trip), sea and sand, the QR code's top-left finder
# (quiet zone, white ring, dark core), the first run's square and the best score's bar.
if [ -f "$work/writable/demo_frame.png" ]; then
  expected="40,40 64 140 242 255|500,300 13 41 77 255|5,5 13 41 77 255|5,635 194 173 115 255|955,635 194 173 115 255
751,31 255 255 255 255|765,45 255 255 255 255|776,56 0 0 0 255|935,583 230 230 230 255|830,555 242 191 51 255"
  points=$(echo "$expected" | tr '|' '\n' | cut -d' ' -f1)
  actual=$(python3 "$(dirname "$0")/png_pixels.py" "$work/writable/demo_frame.png" $points) || status=1
  if ! paste -d' ' <(echo "$expected" | tr '|' '\n') <(echo "$actual") | awk '{
         for (i = 2; i <= 5; i++) { d = $i - $(i + 5); if (d > 3 || d < -3) { bad = 1; print "frame at " $1 ": " $0 } }
       } END { exit bad }'; then
    echo "the frame is not the demo's"; status=1
  fi
fi
[ "$status" -eq 0 ] || cat "$work/client.log"
exit $status
