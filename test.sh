#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test
# through CTest, then the threaded tests again under ThreadSanitizer, then builds the Windows client
# (x86_64 and i686) and runs the x86_64 tests under Wine.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
jobs=$(nproc)

# The Windows client's libraries (built once from Debian's sources, then cached in
# ~/.cache/client-windows-deps) build in the background while the Linux tests, which spend much of
# their time waiting on sockets and timers, run.
mkdir -p build
scripts/windows-deps.sh x86_64 i686 >build/windows-deps.log 2>&1 &
deps_pid=$!
trap 'kill "$deps_pid" 2>/dev/null || true' EXIT

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCLIENT_SANITIZE=address,undefined >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The window test needs a display; it brings its own Xvfb.
ctest --test-dir build/asan --output-on-failure -j "$jobs"

# Threaded tests: every suite whose name holds "Threaded" (only their sources are built).
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCLIENT_SANITIZE=thread -DCLIENT_THREADED_TESTS_ONLY=ON >/dev/null
targets=$(cmake --build build/tsan --target help | sed -n 's/^\(unit_[A-Za-z0-9_]*\):.*/\1/p' | tr '\n' ' ')
if [ -n "$targets" ]; then
  cmake --build build/tsan -j "$jobs" --target $targets
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build/tsan --output-on-failure -j "$jobs" -R 'Threaded' --no-tests=ignore
fi

# Fuzz targets: a clang build of their own, each run briefly over its seed corpus; any crash, leak,
# time-out or sanitizer report fails (tests/fuzz/run.sh runs them long).
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCLIENT_SANITIZE=address,undefined -DCLIENT_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs" --target fuzz_all
FUZZ_BRIEF=1 FUZZ_JOBS="$jobs" tests/fuzz/run.sh 5

# Windows: the same sources cross-built with mingw-w64 against those libraries. The x86_64 build's
# tests run under wine64, headless, in a Wine prefix inside the build folder; the i686 build, which
# nothing here can run, is compiled and linked, and its embedded Lua modules checked. Both build
# without optimisation or debug information (no build type), which keeps compiling and linking short.
wait "$deps_pid" || { cat build/windows-deps.log; echo "the Windows libraries did not build" >&2; exit 1; }
cmake -S . -B build/win-x86_64 -G Ninja -DCMAKE_BUILD_TYPE= \
      -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-x86_64.cmake >/dev/null
cmake --build build/win-x86_64 -j "$jobs"
# Wine starts slowly: run many at once.
ctest --test-dir build/win-x86_64 --output-on-failure -j "$((jobs * 2))"
cmake -S . -B build/win-i686 -G Ninja -DCMAKE_BUILD_TYPE= \
      -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-i686.cmake >/dev/null
cmake --build build/win-i686 -j "$jobs"
ctest --test-dir build/win-i686 --output-on-failure -R '^chunks\.'
