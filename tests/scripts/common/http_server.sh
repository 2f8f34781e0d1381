#!/usr/bin/env bash
# Starts or stops the test HTTP server for a script test, in the work folder: "start" leaves its port in
# http.port, "stop" ends it.
set -u
case "${1:-}" in
start)
  rm -f http.port
  "$TEST_BIN_DIR/http_server" "$PWD/http.port" > http.log 2>&1 &
  echo $! > http.pid
  for _ in $(seq 1 1200); do
    [ -s http.port ] && exit 0
    kill -0 "$(cat http.pid)" 2>/dev/null || { echo "http server did not start"; exit 1; }
    sleep 0.05
  done
  echo "http server wrote no port"
  exit 1
  ;;
stop)
  pid=$(cat http.pid 2>/dev/null) || exit 0
  kill "$pid" 2>/dev/null
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || exit 0
    sleep 0.05
  done
  kill -9 "$pid" 2>/dev/null
  exit 0
  ;;
esac
echo "usage: http_server.sh start|stop"
exit 2
