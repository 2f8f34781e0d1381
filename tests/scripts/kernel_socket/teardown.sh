#!/usr/bin/env bash
# Stops the test game server started by setup.sh.
pid=$(cat server.pid 2>/dev/null) || exit 0
kill "$pid" 2>/dev/null
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || exit 0
  sleep 0.05
done
kill -9 "$pid" 2>/dev/null
exit 0
