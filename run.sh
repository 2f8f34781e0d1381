#!/usr/bin/env bash
# Installs what is missing, builds the client (Release) and runs it on the bundled demo project, with
# the test game server running in the background for the demo's connection (stopped at exit).
# Without a display (or with CLIENT_HEADLESS=1) the demo renders off-screen and ends by itself.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target client game_server
# The demo's writable files (its saved frame, QR code, value file, database) go under build/, not
# into the source tree. The server writes its port where the demo looks for it.
writable="$PWD/build/demo-writable"
mkdir -p "$writable"
rm -f "$writable/game_server.port"
build/release/bin/game_server "$writable/game_server.port" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$writable/game_server.port"' EXIT
for _ in $(seq 1 200); do
  [ -s "$writable/game_server.port" ] && break
  sleep 0.05
done
build/release/bin/client -workdir "$PWD/samples/demo" -writable-path "$writable/" "$@"
