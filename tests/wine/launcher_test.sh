#!/usr/bin/env bash
# The launcher of the Windows programs under Wine (wine-run):
# - a program that Wine could not start (a stand-in for wine64 fails its first starts as Wine does when
#   its heap lies over the shared user data) is started again, at most twice, each time with a line;
#   Wine's own error is shown, and a program never started ends with one line that says so;
# - a program that ran and failed is started once;
# - the launcher's input reaches the program, its error output is whole when the launcher ends, and a
#   signal that stops the launcher stops the program.
# Usage: launcher_test.sh LAUNCHER STAND_IN_LAUNCHER BIN_DIR WORK_DIR
set -u
launcher=$1 stand_in=$2 bin=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
status=0
export FAILING_STARTS_COUNT="$work/starts"
wine_error='err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018'
usage='usage: script_key_tool'

# starts NAME FAILING CODE STARTS: script_key_tool without arguments (it prints its usage and ends with
# 2), the first FAILING starts failing in Wine, must end with CODE after STARTS starts.
starts() {
  local name=$1 failing=$2 code=$3 starts=$4
  rm -f "$FAILING_STARTS_COUNT"
  FAILING_STARTS=$failing timeout 60 "$stand_in" "$bin/script_key_tool.exe" >"$work/$name.log" 2>&1
  local rc=$? made again gave_up
  made=$(cat "$FAILING_STARTS_COUNT" 2>/dev/null || echo 0)
  again=$(grep -c "^wine-run: Wine could not start .*; starting it again" "$work/$name.log")
  gave_up=$(grep -c "^wine-run: Wine could not start .*(exit code $rc)\$" "$work/$name.log")
  local failed=$((failing < starts ? failing : starts)) ran=$((failing < starts ? 1 : 0))
  local want_again=$((failed < 2 ? failed : 2)) want_gave_up=$((failing >= starts ? 1 : 0))
  if [ "$rc" -ne "$code" ] || [ "$made" -ne "$starts" ] ||
     [ "$(grep -cxF "$wine_error" "$work/$name.log")" -ne "$failed" ] ||
     [ "$(grep -c "^$usage" "$work/$name.log")" -ne "$ran" ] ||
     [ "$again" -ne "$want_again" ] || [ "$gave_up" -ne "$want_gave_up" ]; then
    echo "$name: exit code $rc (expected $code), $made starts (expected $starts), $again restarts" \
         "announced, $gave_up final lines; its output:"
    cat "$work/$name.log"
    status=1
  fi
}
#      name            failing  code  starts
starts ran_and_failed  0        2     1
starts one_failed      1        2     2
starts two_failed      2        2     3
starts never_started   3        1     3

# The launcher's input is the program's: Wine's cmd reads its commands from it.
code=$(printf 'exit 7\r\n' | timeout 60 "$launcher" cmd >"$work/input.log" 2>&1; echo $?)
if [ "$code" -ne 7 ]; then
  echo "cmd read no input through the launcher: exit code $code, expected 7"; cat "$work/input.log"; status=1
fi

# The program's error output is whole when the launcher ends, however much of it the filter still had:
# Wine's cmd copies a file of 20,000 lines there.
seq 1 20000 | sed 's/$/: a line of the error output/' >"$work/lines.txt"
printf 'type %s 1>&2\r\n' "Z:$(printf '%s' "$work/lines.txt" | tr / '\\')" |
  timeout 60 "$launcher" cmd >/dev/null 2>"$work/lines.err"
if ! cmp -s "$work/lines.txt" "$work/lines.err"; then
  echo "the launcher ended with $(wc -c <"$work/lines.err") of the $(wc -c <"$work/lines.txt") bytes of error output"
  status=1
fi

# A last line without its line end is passed on, ended.
printf 'set /p x=unended<nul 1>&2\r\n' | timeout 60 "$launcher" cmd >/dev/null 2>"$work/unended.err"
if [ "$(wc -l <"$work/unended.err")" -ne 1 ] || ! grep -qx 'unended *' "$work/unended.err"; then
  echo "an unended last line came out as:"; od -c "$work/unended.err"; status=1
fi

# A stopped launcher stops its program (tests stop their peers so).
"$launcher" "$bin/game_server.exe" "$work/port" >"$work/stop.log" 2>&1 &
pid=$!
for _ in $(seq 600); do
  [ -s "$work/port" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
# The program's process, wherever it is in the launcher's tree: Wine's, given the port file as "Z:\...".
program=$(pgrep -f "game_server\.exe Z:.*$(basename "$work").port\$")
if [ ! -s "$work/port" ] || [ -z "$program" ]; then
  echo "game_server did not start"; cat "$work/stop.log"; status=1
else
  kill "$pid"
  for _ in $(seq 100); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program" 2>/dev/null; then
    echo "game_server.exe (pid $program) still runs 10 s after its launcher was stopped"; status=1
    kill -9 "$program"
  fi
  wait "$pid"
  if [ -s "$work/stop.log" ]; then
    echo "the stopped launcher wrote:"; cat "$work/stop.log"; status=1
  fi
fi
exit $status
