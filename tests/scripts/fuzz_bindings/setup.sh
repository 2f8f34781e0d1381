#!/usr/bin/env bash
# Runs the project from a copy in the work folder: the calls' relative paths (made without "/" or
# "..") then create and remove files there, never in the source tree.
set -eu
mkdir -p project
cp -r "$TEST_PROJECT_DIR/config.json" "$TEST_PROJECT_DIR/base" project/
