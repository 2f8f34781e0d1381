#!/usr/bin/env bash
# The shell's start-up on the folders that its command line names, each launch a table row:
# - names with Chinese characters and spaces reach the client whole (under Wine too, which hands them
#   over as UTF-16): the project runs from its folder and saves into its writable path, which is made
#   with its parents and a log line;
# - a project folder that does not exist (also "--help", which is taken as one) and a writable path
#   that cannot be made end the launch before any script, with exit code 1 and one line naming it.
# Usage: startup_test.sh CLIENT PROJECT_DIR WORK_DIR COMMON_DIR
set -u
client=$1 project=$2 work=$3 common=$4
rm -rf "$work" && mkdir -p "$work"
export CLIENT_HEADLESS=1
status=0

# launch NAME CODE TEXT ARGS...: the client, started in the work folder, must end with CODE and print
# TEXT (paths in their host form: Wine's drive "Z:" is taken off the log).
launch() {
  local name=$1 code=$2 text=$3
  shift 3
  (cd "$work" && timeout 60 "$client" "$@") >"$work/$name.log" 2>&1
  local rc=$?
  local log
  log=$(sed 's|Z:/|/|g' "$work/$name.log")
  if [ "$rc" -ne "$code" ]; then
    echo "$name: exit code $rc, expected $code"; status=1
  elif ! grep -qF "$text" <<<"$log"; then
    echo "$name: the log lacks: $text"; status=1
  elif [ "$code" -ne 0 ] && grep -q "LUA ERROR" <<<"$log"; then
    echo "$name: a script ran"; status=1
  else
    return
  fi
  cat "$work/$name.log"
}

chinese="$work/我的 游戏 project"
cp -r "$project" "$chinese"
launch chinese 0 "created the writable path $work/存档 folder/new/" \
  -workdir "$chinese" -writable-path "$work/存档 folder/new/" -first-search-path "$common/"
saved=$(sed 's|Z:/|/|g' "$work/存档 folder/new/saved.txt" 2>/dev/null)
[ "$saved" = "$chinese/config.json" ] || { echo "saved.txt says \"$saved\", not $chinese/config.json"; status=1; }

launch missing 1 "the project folder $work/no such project/ does not exist; usage: client -workdir DIR" \
  -workdir "$work/no such project"
launch help 1 "the project folder $work/--help/ does not exist; usage: client -workdir DIR" --help

touch "$work/a file"
launch unwritable 1 "the writable path $work/a file/save/ cannot be created" \
  -workdir "$project" -writable-path "$work/a file/save/" -first-search-path "$common/"
exit $status
