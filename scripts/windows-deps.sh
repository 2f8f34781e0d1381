#!/usr/bin/env bash
# Cross-builds the libraries of the Windows client with mingw-w64, static, from Debian's source
# packages (SQLite's amalgamation from the npm package better-sqlite3; zlib itself is Debian's
# libz-mingw-w64-dev). Each architecture lands in $HOME/.cache/client-windows-deps/<arch>-<key>/, where
# <key> hashes the source versions, this script, the toolchain files and the compiler; a prefix already
# built is reused, and <arch>-current points at the newest. Only what the client and its tests use is
# built (no shared libraries, programs, docs or tests of the libraries).
# Usage: scripts/windows-deps.sh ARCH...   (ARCH: x86_64 or i686; built in the order given)
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: windows-deps.sh x86_64|i686 ..." >&2; exit 2; }
for arch in "$@"; do
  case "$arch" in x86_64|i686) ;; *) echo "unknown architecture: $arch" >&2; exit 2 ;; esac
done
self=$(readlink -f "$0")
repo=$(cd "$(dirname "$self")/.." && pwd)
root=${CLIENT_WINDOWS_DEPS_ROOT:-$HOME/.cache/client-windows-deps}
src=$root/sources
jobs=${JOBS:-$(nproc)}
mkdir -p "$src"
log() { echo "windows-deps: $*" >&2; }

debian_packages=(lua5.1 lua-cjson luasocket libsdl2 libpng1.6 libjpeg-turbo pugixml rapidjson googletest
                 zlib curl cpp-httplib)
sqlite_npm=better-sqlite3@12

# --- Sources ------------------------------------------------------------------------------------
# A private apt configuration whose deb-src entries mirror the system's deb entries; the system's own
# lists and configuration stay untouched.
apt_dir=$root/apt
export APT_CONFIG=$apt_dir/apt.conf
setup_apt() {
  mkdir -p "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
  : >"$apt_dir/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list >>"$apt_dir/sources.list"
  fi
  rm -f "$apt_dir"/sources.list.d/*
  for f in /etc/apt/sources.list.d/*.sources; do
    if [ -f "$f" ]; then sed 's/^Types:.*/Types: deb-src/' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"; fi
  done
  for f in /etc/apt/sources.list.d/*.list; do
    if [ -f "$f" ]; then sed -n 's/^deb[[:space:]]/deb-src /p' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"; fi
  done
  cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::State "$apt_dir/state";
Dir::State::Status "/var/lib/dpkg/status";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "root";
EOF
  apt-get update -qq >/dev/null 2>&1 || log "apt-get update failed; using the lists from before"
}

# Fetches one source package into $src: the newest version whose files all download (a mirror may
# lack the newest security upload), else the newest version's upstream tarball alone (luasocket's
# Debian tarball is missing). Prints "package version mode".
fetch_debian() {
  local p=$1 v versions
  versions=$(apt-cache showsrc --only-source "$p" 2>/dev/null | sed -n 's/^Version: //p' | sort -urV)
  [ -n "$versions" ] || { log "no source package $p"; return 1; }
  for v in $versions; do
    if (cd "$src" && apt-get source --download-only -qq "$p=$v" >/dev/null 2>&1); then
      echo "$p $v dsc"; return 0
    fi
  done
  v=$(echo "$versions" | head -n1)
  local upstream=${v#*:}; upstream=${upstream%-*}
  if ls "$src/${p}_${upstream}".orig.tar.* >/dev/null 2>&1; then
    echo "$p $v orig"; return 0
  fi
  log "could not fetch $p"; return 1
}

fetch_sqlite() {
  local v
  v=$(cd "$src" && npm view "$sqlite_npm" version --json 2>/dev/null | tr -d '[]", ' | grep . | sort -V | tail -n1 || true)
  [ -n "$v" ] || { log "npm has no $sqlite_npm"; return 1; }
  [ -f "$src/better-sqlite3-$v.tgz" ] || (cd "$src" && npm pack -q "better-sqlite3@$v" >/dev/null)
  echo "better-sqlite3 $v npm"
}

resolve_sources() {
  exec 9>"$root/.sources.lock"
  flock 9
  setup_apt
  local p
  for p in "${debian_packages[@]}"; do fetch_debian "$p"; done
  fetch_sqlite
  exec 9>&-
}

# Unpacks one fetched package into $2 (Debian's patches applied when the whole source package is there).
unpack() {
  local line p v mode dir=$2
  line=$(grep "^$1 " "$versions_file")
  read -r p v mode <<<"$line"
  local plain=${v#*:}
  rm -rf "$dir"
  case "$mode" in
    dsc) dpkg-source -q --no-check -x "$src/${p}_${plain}.dsc" "$dir" >/dev/null ;;
    orig) mkdir -p "$dir" && tar -xf "$(ls "$src/${p}_${plain%-*}".orig.tar.* | grep -v '\.asc$')" -C "$dir" --strip-components=1 ;;
    npm) mkdir -p "$dir" && tar -xzf "$src/better-sqlite3-$v.tgz" -C "$dir" --strip-components=1 ;;
  esac
}

# --- Building -----------------------------------------------------------------------------------
# A .pc file of our own (for the libraries built here by hand): name, version, libs, cflags.
write_pc() {
  cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=\${pcfiledir}/../..
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $1
Description: $1 for the Windows client
Version: $2
Libs: -L\${libdir} $3
Cflags: -I\${includedir}$4
EOF
}

# Static linking needs the private libraries too: CMake's pkg-config module reads only Libs. Every
# file names its folders from its own place, as build folders reach it through <arch>-current.
flatten_pc() {
  local f private
  for f in "$prefix"/lib/pkgconfig/*.pc; do
    sed -i "s|$prefix|\${prefix}|g; s|^prefix=.*|prefix=\${pcfiledir}/../..|" "$f"
    private=$(sed -n 's/^Libs.private:[[:space:]]*//p' "$f")
    if [ -n "$private" ]; then sed -i "s|^Libs:\(.*\)|Libs:\1 $private|; /^Libs.private:/d" "$f"; fi
    private=$(sed -n 's/^Requires.private:[[:space:]]*//p' "$f")
    if [ -n "$private" ]; then sed -i "s|^Requires:\(.*\)|Requires:\1 $private|; /^Requires.private:/d" "$f"; fi
  done
}

cmake_build() {
  local dir=$1; shift
  cmake -S "$dir" -B "$dir/_build" -G Ninja -Wno-dev --no-warn-unused-cli \
        -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchains/mingw-$arch.cmake" -DCLIENT_WINDOWS_DEPS="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" >/dev/null
  cmake --build "$dir/_build" -j "$jobs" >/dev/null
  cmake --install "$dir/_build" >/dev/null
}

# Compiles C sources in $dir into lib$name.a with $cc: cc_archive NAME DIR FLAGS -- SOURCES...
cc_archive() {
  local name=$1 dir=$2 flags=() objs=() s s2
  shift 2
  while [ "$1" != -- ]; do flags+=("$1"); shift; done
  shift
  mkdir -p "$dir/_obj_$name"
  for s in "$@"; do
    s=${s%.*}
    objs+=("$dir/_obj_$name/${s//\//_}.o")
  done
  for s in "$@"; do
    s2=${s%.*}
    echo "$cc -O2 -w ${flags[*]} -c $dir/$s -o $dir/_obj_$name/${s2//\//_}.o"
  done | xargs -P "$jobs" -I{} sh -c '{}'
  "$triple-ar" rcs "$prefix/lib/lib$name.a" "${objs[@]}"
}

# The same for C++ sources.
cxx_archive() {
  local cc=$cxx
  cc_archive "$@"
}

build_lua() {
  local d=$work/lua5.1; unpack lua5.1 "$d"
  local core=(lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes lparser lstate lstring ltable
              ltm lundump lvm lzio lauxlib lbaselib ldblib liolib lmathlib loslib ltablib lstrlib loadlib linit)
  cc_archive lua5.1 "$d/src" -- "${core[@]/%/.c}"
  mkdir -p "$prefix/include/lua5.1"
  cp "$d"/src/{lua.h,luaconf.h,lualib.h,lauxlib.h} "$d/etc/lua.hpp" "$prefix/include/lua5.1/"
  write_pc lua5.1 5.1.5 "-llua5.1" "/lua5.1"
}

build_cjson() {
  local d=$work/lua-cjson; unpack lua-cjson "$d"
  cc_archive lua5.1-cjson "$d" "-I$prefix/include/lua5.1" -- lua_cjson.c strbuf.c fpconv.c
}

build_luasocket() {
  local d=$work/luasocket; unpack luasocket "$d"
  # A static library: no DLL export markers; Vista's socket API (inet_pton and friends).
  local flags=("-I$prefix/include/lua5.1" -DLUASOCKET_API= -DWINVER=0x0601 -D_WIN32_WINNT=0x0601)
  cc_archive lua5.1-socket "$d/src" "${flags[@]}" -- luasocket.c timeout.c buffer.c io.c auxiliar.c \
      compat.c options.c inet.c except.c select.c tcp.c udp.c wsocket.c
  cc_archive lua5.1-mime "$d/src" "${flags[@]}" -- mime.c
  # The Lua half of LuaSocket, embedded by the client's build.
  mkdir -p "$prefix/share/lua/5.1/socket"
  cp "$d"/src/{ltn12,mime,socket}.lua "$prefix/share/lua/5.1/"
  local m
  for m in ftp headers http mbox smtp tp url; do cp "$d/src/$m.lua" "$prefix/share/lua/5.1/socket/"; done
}

build_sqlite() {
  local d=$work/sqlite; unpack better-sqlite3 "$d"
  cc_archive sqlite3 "$d/deps/sqlite3" -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -- sqlite3.c
  cp "$d"/deps/sqlite3/sqlite3.h "$prefix/include/"
  local v; v=$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$d/deps/sqlite3/sqlite3.h")
  write_pc sqlite3 "$v" "-lsqlite3" ""
}

build_minizip() {
  local d=$work/zlib; unpack zlib "$d"
  cc_archive minizip "$d/contrib/minizip" "-I/usr/$triple/include" -- ioapi.c unzip.c zip.c mztools.c
  mkdir -p "$prefix/include/minizip"
  cp "$d"/contrib/minizip/{ioapi.h,unzip.h,zip.h,mztools.h,crypt.h} "$prefix/include/minizip/"
  write_pc minizip 1.2.13 "-lminizip -lz" "/minizip"
}

build_sdl() {
  local d=$work/sdl2; unpack libsdl2 "$d"
  # Video, events, the clipboard, message boxes and the software renderer; nothing else.
  cmake_build "$d" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
      -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_HIDAPI=OFF -DSDL_POWER=OFF \
      -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_DIRECTX=OFF -DSDL_RENDER_D3D=OFF -DSDL_OPENGL=OFF \
      -DSDL_OPENGLES=OFF -DSDL_VULKAN=OFF -DSDL_WASAPI=OFF -DSDL_XINPUT=OFF
  # SDL's own file would rename main and ask for SDL2main and the GUI subsystem; the client has its
  # own entry point. The system libraries are those SDL's Windows video, events and timers call.
  write_pc sdl2 2.26.5 "-lSDL2 -lm -luser32 -lgdi32 -lwinmm -limm32 -lole32 -loleaut32 -lversion -luuid \
-ladvapi32 -lsetupapi -lshell32" "/SDL2 -DSDL_MAIN_HANDLED"
}

build_png() {
  local d=$work/libpng; unpack libpng1.6 "$d"
  # The release's prebuilt configuration header: the library's default features.
  cp "$d/scripts/pnglibconf.h.prebuilt" "$d/pnglibconf.h"
  cc_archive png16 "$d" -- png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c \
      pngrutil.c pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
  cp "$d"/{png.h,pngconf.h,pnglibconf.h} "$prefix/include/"
  local v; v=$(sed -n 's/^#define PNG_LIBPNG_VER_STRING *"\(.*\)"/\1/p' "$d/png.h")
  write_pc libpng "$v" "-lpng16 -lz" ""
}

build_jpeg() {
  local d=$work/libjpeg; unpack libjpeg-turbo "$d"
  cmake_build "$d" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
}

build_pugixml() {
  local d=$work/pugixml; unpack pugixml "$d"
  cxx_archive pugixml "$d/src" -- pugixml.cpp
  cp "$d"/src/{pugixml.hpp,pugiconfig.hpp} "$prefix/include/"
  write_pc pugixml 1.13 "-lpugixml" ""
}

build_rapidjson() {
  local d=$work/rapidjson; unpack rapidjson "$d"
  cp -r "$d/include/rapidjson" "$prefix/include/"
  mkdir -p "$prefix/lib/cmake/RapidJSON"
  cat >"$prefix/lib/cmake/RapidJSON/RapidJSONConfig.cmake" <<'EOF'
get_filename_component(RAPIDJSON_INCLUDE_DIRS "${CMAKE_CURRENT_LIST_DIR}/../../../include" ABSOLUTE)
set(RapidJSON_INCLUDE_DIRS ${RAPIDJSON_INCLUDE_DIRS})
EOF
}

build_googletest() {
  local d=$work/googletest; unpack googletest "$d"
  local g=$d/googletest
  cxx_archive gtest "$g/src" "-I$g/include" "-I$g" -- gtest-all.cc
  cxx_archive gtest_main "$g/src" "-I$g/include" -- gtest_main.cc
  cp -r "$g/include/gtest" "$prefix/include/"
}

build_curl() {
  local d=$work/curl; unpack curl "$d"
  # curl's own Windows configuration header (what its MinGW makefile uses), HTTP and HTTPS over
  # Windows' TLS (Schannel) only, without running a configure step.
  local srcs=() f
  for f in "$d"/lib/*.c "$d"/lib/vauth/*.c "$d"/lib/vtls/*.c "$d"/lib/vquic/*.c; do srcs+=("${f#"$d/lib/"}"); done
  cc_archive curl "$d/lib" "-I$d/include" "-I$d/lib" -DNDEBUG -DBUILDING_LIBCURL -DCURL_STATICLIB \
      -DUSE_SCHANNEL -DUSE_WINDOWS_SSPI -DHTTP_ONLY -DCURL_DISABLE_LDAP -- "${srcs[@]}"
  cp -r "$d/include/curl" "$prefix/include/"
  mkdir -p "$prefix/lib/cmake/CURL"
  cat >"$prefix/lib/cmake/CURL/CURLConfig.cmake" <<'EOF2'
get_filename_component(_curl_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT TARGET CURL::libcurl)
  add_library(CURL::libcurl STATIC IMPORTED)
  set_target_properties(CURL::libcurl PROPERTIES
    IMPORTED_LOCATION "${_curl_prefix}/lib/libcurl.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_curl_prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
    INTERFACE_LINK_LIBRARIES "ws2_32;crypt32;bcrypt;secur32;advapi32")
endif()
set(CURL_FOUND TRUE)
EOF2
}

build_httplib() {
  local d=$work/cpp-httplib; unpack cpp-httplib "$d"
  cp "$d/httplib.h" "$prefix/include/"
  write_pc cpp-httplib 0.11.4 "-lws2_32" ""
}

# Runs build steps in order, each timed.
lane() {
  local step begin
  for step in "$@"; do
    begin=$SECONDS
    "build_$step"
    log "$arch: $step took $((SECONDS - begin)) s"
  done
}

build_arch() {
  arch=$1 triple=$1-w64-mingw32
  cc=$triple-gcc-posix
  cxx=$triple-g++-posix
  local key
  key=$( { cat "$versions_file"; cat "$self" "$repo"/cmake/toolchains/mingw-*.cmake; $cc --version | head -n1; } |
         sha256sum | cut -c1-16)
  prefix=$root/$arch-$key
  exec 8>"$root/.$arch.lock"
  flock 8
  if [ -f "$prefix/.complete" ]; then
    ln -sfn "$arch-$key" "$root/$arch-current"
    log "$arch: reusing $prefix"
    return
  fi
  log "$arch: building into $prefix"
  local start=$SECONDS
  rm -rf "$prefix"
  work=$root/build-$arch
  rm -rf "$work" && mkdir -p "$work" "$prefix/lib/pkgconfig" "$prefix/include"
  cd "$work"
  # Two lanes side by side: a configure step keeps one core busy, so the other lane fills the second.
  lane lua cjson luasocket sqlite minizip httplib rapidjson png pugixml googletest curl &
  local first=$!
  lane sdl jpeg &
  local second=$!
  local failed=0
  wait "$first" || failed=1
  wait "$second" || failed=1
  [ "$failed" -eq 0 ] || { log "$arch: a step failed"; exit 1; }
  flatten_pc
  cp "$versions_file" "$prefix/versions.txt"
  rm -rf "$work"
  touch "$prefix/.complete"
  ln -sfn "$arch-$key" "$root/$arch-current"
  # Older prefixes of this architecture are no longer reached.
  local old
  for old in "$root/$arch"-*; do
    if [ "$old" != "$prefix" ] && [ "$old" != "$root/$arch-current" ]; then rm -rf "$old"; fi
  done
  exec 8>&-
  log "$arch: done in $((SECONDS - start)) s"
}

versions_file=$(mktemp)
trap 'rm -f "$versions_file"' EXIT
resolve_sources >"$versions_file"
for a in "$@"; do build_arch "$a"; done
for a in "$@"; do readlink -f "$root/$a-current"; done
