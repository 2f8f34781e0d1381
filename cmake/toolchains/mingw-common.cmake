# The part both Windows toolchains share; mingw-x86_64.cmake and mingw-i686.cmake set
# CLIENT_WINDOWS_ARCH and include this.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${CLIENT_WINDOWS_ARCH})
set(triple ${CLIENT_WINDOWS_ARCH}-w64-mingw32)

# The posix thread model: std::thread, std::mutex and friends need it.
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

# Where scripts/windows-deps.sh installed the libraries built from Debian's sources (its root is
# CLIENT_WINDOWS_DEPS_ROOT there too).
if(DEFINED ENV{CLIENT_WINDOWS_DEPS_ROOT})
  set(client_windows_deps_root "$ENV{CLIENT_WINDOWS_DEPS_ROOT}")
else()
  set(client_windows_deps_root "$ENV{HOME}/.cache/client-windows-deps")
endif()
set(CLIENT_WINDOWS_DEPS "${client_windows_deps_root}/${CLIENT_WINDOWS_ARCH}-current"
    CACHE PATH "Prefix of the Windows dependencies (scripts/windows-deps.sh)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CLIENT_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH ${CLIENT_WINDOWS_DEPS} /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(OPENSSL_USE_STATIC_LIBS TRUE)

# pkg-config reads the prefix's .pc files (made for static linking) and never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${CLIENT_WINDOWS_DEPS}/lib/pkgconfig:/usr/${triple}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Everything static (libgcc, libstdc++, winpthread, zlib): client.exe runs without DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# A Release client is the one users get: stripped of its symbols, about half the size.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
