#!/usr/bin/env bash
# Runs the fuzz targets, each for SECONDS over its seed corpus (tests/fuzz/corpus/<target>) and its
# working corpus (<build>/fuzz-corpus/<target>, where new inputs go), with its dictionary. Several
# targets run side by side (FUZZ_JOBS at a time, default 4). Fails when any target finds a crash, a
# leak, a time-out or a sanitizer report; the input is then <build>/fuzz-findings/<target>/crash-*.
# Usage: tests/fuzz/run.sh SECONDS [target...]   (all targets by default; names with or without
#        "fuzz_"; "lua_bindings" runs the bindings script through the client of build/asan)
# FUZZ_BUILD: the clang build folder (default build/fuzz); FUZZ_BRIEF=1: no working corpus is kept.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:?usage: run.sh SECONDS [target...]}
shift
build=$(cd "$root" && realpath -m "${FUZZ_BUILD:-build/fuzz}")
jobs=${FUZZ_JOBS:-4}
bin=$build/fuzz
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

# The dictionary of each target whose format has keywords.
dict_for() {
  case $1 in
    fuzz_config_json|fuzz_log_file|fuzz_script_key) echo json ;;
    fuzz_path_files) echo json ;;
    fuzz_value_file) echo plist ;;
    fuzz_http_download) echo http ;;
    fuzz_unzip) echo zip ;;
    fuzz_image) echo image ;;
    fuzz_script_chunk) echo lua ;;
  esac
}

# A huge request fails as in a release build (the allocator gives null) instead of being reported:
# the Lua loader, for one, turns that into a memory error.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() {
  local t=$1 work findings log dict args
  findings=$build/fuzz-findings/$t
  log=$build/fuzz-logs/$t.log
  mkdir -p "$findings" "$(dirname "$log")"
  if [ "${FUZZ_BRIEF:-0}" = 1 ]; then
    work=$(mktemp -d)
  else
    work=$build/fuzz-corpus/$t
    mkdir -p "$work"
  fi
  args=(-max_total_time="$seconds" -timeout=30 -close_fd_mask=1 -print_final_stats=1
        -artifact_prefix="$findings/" "$work" "$here/corpus/$t")
  dict=$(dict_for "$t")
  [ -n "$dict" ] && args=(-dict="$here/dict/$dict.dict" "${args[@]}")
  "$bin/$t" "${args[@]}" >"$log" 2>&1
  local rc=$?
  [ "${FUZZ_BRIEF:-0}" = 1 ] && rm -rf "$work"
  local cov
  cov=$(grep -E '^#[0-9]+' "$log" | tail -1 | sed -n 's/.*\(cov: [0-9]*\).*\(corp: [^ ]*\).*\(exec\/s: [0-9]*\).*/\1 \2 \3/p')
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  if [ $rc -eq 0 ]; then
    echo "$t: ok, ${seconds}s, ${runs:-?} runs, $cov"
  else
    echo "$t: FAILED (exit $rc), see $log and $findings/"
    grep -E 'ERROR|SUMMARY|runtime error' "$log" | head -5
  fi
  return $rc
}

# The bindings script: runs over and over with new seeds until the time is up.
run_lua_bindings() {
  local client=$root/build/asan/bin/client deadline seed=1 calls=${FUZZ_LUA_CALLS:-20000} log
  log=$build/fuzz-logs/lua_bindings.log
  mkdir -p "$(dirname "$log")"
  : >"$log"
  deadline=$(( $(date +%s) + seconds ))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    if ! FUZZ_SEED=$seed FUZZ_CALLS=$calls "$root/tests/scripts/run_script_test.sh" "$client" \
         "$root/tests/scripts/fuzz_bindings" "$build/fuzz-lua/work" "$root/build/asan/bin" >>"$log" 2>&1; then
      echo "lua_bindings: FAILED with FUZZ_SEED=$seed FUZZ_CALLS=$calls, see $log"
      return 1
    fi
    seed=$((seed + 1))
  done
  echo "lua_bindings: ok, ${seconds}s, $((seed - 1)) runs of $calls calls (seeds 1 to $((seed - 1)))"
}

status=0
pids=()
for t in "${targets[@]}"; do
  case $t in
    lua_bindings) ;;
    fuzz_*) ;;
    *) t=fuzz_$t ;;
  esac
  if [ "$t" = lua_bindings ]; then
    run_lua_bindings &
  else
    [ -x "$bin/$t" ] || { echo "$t: not built (cmake --build $build --target fuzz_all)"; status=1; continue; }
    run_one "$t" &
  fi
  pids+=($!)
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
