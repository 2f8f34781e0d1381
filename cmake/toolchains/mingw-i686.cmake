# Cross build for 32-bit Windows with Debian's mingw-w64; compiled and linked only (nothing here runs
# 32-bit programs).
set(CLIENT_WINDOWS_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
