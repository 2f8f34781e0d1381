#!/usr/bin/env bash
# Starts one Windows program many times through a Wine launcher (a build's wine-run or a launcher in its
# bin/), JOBS at once, and counts the launches that did not end like the first one (exit code and
# standard output) and those that Wine could not start at the first try (the launcher's "Wine could not
# start" line). The output of every such launch is kept and its folder named at the end.
# Usage: scripts/wine-launch-stress.sh LAUNCHER COUNT JOBS PROGRAM [ARG...]
set -euo pipefail
[ $# -ge 4 ] || { echo "usage: wine-launch-stress.sh LAUNCHER COUNT JOBS PROGRAM [ARG...]" >&2; exit 2; }
launcher=$1 count=$2 jobs=$3
shift 3
out=$(mktemp -d "${TMPDIR:-/tmp}/wine-launch-stress.XXXXXX")
expected=0
"$launcher" "$@" >"$out/expected.out" 2>"$out/expected.err" || expected=$?
: >"$out/ended"
export launcher out expected

launch() {
  local n=$1 rc=0
  shift
  "$launcher" "$@" >"$out/$n.out" 2>"$out/$n.err" </dev/null || rc=$?
  echo >>"$out/ended"
  if [ "$rc" -ne "$expected" ] || ! cmp -s "$out/$n.out" "$out/expected.out" ||
     grep -q '^wine-run: Wine could not start' "$out/$n.err"; then
    echo "$rc" >"$out/$n.rc"
    echo "launch $n: exit code $rc; $(grep -c '^wine-run: Wine could not start' "$out/$n.err") start failures"
  else
    rm -f "$out/$n.out" "$out/$n.err"
  fi
}
export -f launch

started=$(date +%s)
# Stopped early (Ctrl+C), it still says what the launches that ended showed.
trap : INT TERM
seq "$count" | xargs -P "$jobs" -I{} bash -c 'launch "$@"' _ {} "$@" || true
odd=$(find "$out" -name '*.rc' | wc -l)
failed_starts=$(cat "$out"/*.err 2>/dev/null | grep -c '^wine-run: Wine could not start' || true)
echo "$(wc -l <"$out/ended") launches of $* through $launcher, $jobs at once: $(($(date +%s) - started)) s," \
     "load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "launches that ended otherwise than the first: $odd; starts that Wine could not make: $failed_starts"
echo "output of those launches: $out"
[ "$odd" -eq 0 ] && [ "$failed_starts" -eq 0 ]
