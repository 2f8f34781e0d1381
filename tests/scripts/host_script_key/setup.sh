#!/usr/bin/env bash
# Builds the project that runs: config.json, "winReCfg.ini" for a key material, and this folder's
# main.lua enciphered under the key derived from that material.
set -eu
material='host-script-key-material'
mkdir -p project/base/src
cp "$TEST_PROJECT_DIR/config.json" project/
"$TEST_BIN_DIR/script_key_tool" ini "$material" project/winReCfg.ini
"$TEST_BIN_DIR/script_key_tool" encipher "$material" "$TEST_PROJECT_DIR/base/src/main.lua" project/base/src/main.lua
# What runs is enciphered: it begins with the sign and holds none of the plain text.
[ "$(head -c ${#material} project/base/src/main.lua)" = "$material" ]
! grep -q "testlib" project/base/src/main.lua
