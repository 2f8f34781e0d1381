#!/usr/bin/env bash
# Starts the test game server on a loopback port; its port lands in server.port in the work folder.
set -eu
rm -f server.port
"$TEST_BIN_DIR/game_server" "$PWD/server.port" > server.log 2>&1 &
echo $! > server.pid
for _ in $(seq 1 1200); do
  [ -s server.port ] && exit 0
  kill -0 "$(cat server.pid)" 2>/dev/null || { echo "game server did not start"; exit 1; }
  sleep 0.05
done
echo "game server wrote no port"
exit 1
