#!/usr/bin/env bash
# Runs one script-test project with the real client, headless, in a fresh writable folder.
# Usage: run_script_test.sh CLIENT PROJECT_DIR WORK_DIR BIN_DIR
set -u
client=$1 project=$2 work=$3 bin=$4
# A test that does not load the test library could pass with a Lua error in a callback: refuse it.
grep -q 'require("testlib")' "$project/base/src/main.lua" || { echo "base/src/main.lua does not load testlib"; exit 1; }
rm -rf "$work" && mkdir -p "$work/writable"
export CLIENT_HEADLESS=1 TEST_WORK_DIR="$work" TEST_BIN_DIR="$bin" TEST_PROJECT_DIR="$project"
# A project may bring a setup step (for example starting a test peer); it runs first, in the work folder.
if [ -x "$project/setup.sh" ]; then
  (cd "$work" && "$project/setup.sh") || { echo "setup failed"; exit 1; }
fi
common=$(cd "$(dirname "$0")/common" && pwd)
# A setup step that builds the project to run (for example with generated files) leaves it in "project".
run_dir=$project
[ -d "$work/project" ] && run_dir="$work/project"
# A project may cap the size of every file the client writes (file_size_limit, in KiB): a write past
# it fails as on a full disk, and the client goes on.
limit=""
[ -f "$project/file_size_limit" ] && limit=$(cat "$project/file_size_limit")
(
  if [ -n "$limit" ]; then
    trap '' XFSZ
    ulimit -S -f "$limit" || exit 125
  fi
  exec timeout 90 "$client" -workdir "$run_dir" -writable-path "$work/writable/" -first-search-path "$common/"
)
rc=$?
# A teardown step may also judge what the run left behind: its failure fails the test.
if [ -x "$project/teardown.sh" ]; then
  (cd "$work" && "$project/teardown.sh") || { echo "teardown failed"; [ $rc -eq 0 ] && rc=1; }
fi
echo "client exit code: $rc"
exit $rc
