#!/usr/bin/env bash
# Installs what is missing, builds the client (Release) and runs it on the bundled demo project.
# Without a display (or with CLIENT_HEADLESS=1) the demo renders off-screen and ends by itself.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target client
# The demo's writable files (its saved frame) go under build/, not into the source tree.
mkdir -p build/demo-writable
exec build/release/bin/client -workdir "$PWD/samples/demo" -writable-path "$PWD/build/demo-writable/" "$@"
