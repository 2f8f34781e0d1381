#!/usr/bin/env bash
# Starts or stops a test peer program for a script test, in the work folder.
# Usage: test_peer.sh start PROGRAM NAME   runs $TEST_BIN_DIR/PROGRAM; its port lands in NAME.port
#        test_peer.sh stop NAME            stops it
set -u
case "${1:-}" in
start)
  program=$2 name=$3
  rm -f "$name.port"
  "$TEST_BIN_DIR/$program" "$PWD/$name.port" > "$name.log" 2>&1 &
  echo $! > "$name.pid"
  for _ in $(seq 1 1200); do
    [ -s "$name.port" ] && exit 0
    kill -0 "$(cat "$name.pid")" 2>/dev/null || { echo "$program did not start"; exit 1; }
    sleep 0.05
  done
  echo "$program wrote no port"
  exit 1
  ;;
stop)
  pid=$(cat "$2.pid" 2>/dev/null) || exit 0
  kill "$pid" 2>/dev/null
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || exit 0
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null
  exit 0
  ;;
esac
echo "usage: test_peer.sh start PROGRAM NAME | stop NAME"
exit 2
