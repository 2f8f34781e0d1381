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
peer="$PWD/tests/scripts/common/test_peer.sh" bin="$PWD/build/release/bin"
(cd "$writable" && TEST_BIN_DIR="$bin" "$peer" start game_server game_server) ||
  echo "the game server did not start: the demo runs without its connection"
trap '(cd "$writable" && "$peer" stop game_server; rm -f game_server.port)' EXIT
build/release/bin/client -workdir "$PWD/samples/demo" -writable-path "$writable/" "$@"
