#!/usr/bin/env bash
# Writes the extraction test archives, their expected files and cases.lua into archives/.
set -eu
"$TEST_BIN_DIR/test_archives" "$PWD/archives"
