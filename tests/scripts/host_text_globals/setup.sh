#!/usr/bin/env bash
# A first run of the client writes its machine identifier, so that the test's run can compare its own.
set -eu
mkdir -p probe-writable
"$TEST_BIN_DIR/client" -workdir "$TEST_PROJECT_DIR/probe" -writable-path "$PWD/probe-writable/" >probe.log 2>&1
[ -s first_machine_id.txt ]
