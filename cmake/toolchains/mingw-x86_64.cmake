# Cross build for 64-bit Windows with Debian's mingw-w64; the tests run under wine64.
set(CLIENT_WINDOWS_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
find_program(CLIENT_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(CLIENT_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CLIENT_WINE64})
endif()
