#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the client need; does nothing when all are there.
set -euo pipefail
pkgs=(
  build-essential cmake pkg-config ninja-build
  liblua5.1-0-dev lua5.1 libtolua++5.1-dev lua-cjson-dev lua-socket lua-socket-dev
  libsdl2-dev libpng-dev libjpeg62-turbo-dev libpugixml-dev rapidjson-dev
  libsqlite3-dev libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  libcurl4-openssl-dev curl
  xvfb x11-utils xauth python3
  xclip
  zbar-tools libqrencode-dev
  libminizip-dev unzip
  clang libclang-rt-14-dev zip
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 libz-mingw-w64-dev dpkg-dev xz-utils locales
  libgnutls30
)
# npm fetches SQLite's amalgamation for the Windows build; Node.js may come from elsewhere.
command -v npm >/dev/null || pkgs+=(npm)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
