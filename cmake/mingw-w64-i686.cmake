# Toolchain of the 32-bit Windows build (PE32 programs, the original module format, run under
# 32-bit Wine):
#   cmake -S . -B build-win32 --toolchain cmake/mingw-w64-i686.cmake
# cmake/windows-build.cmake says what that build holds.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(VORN_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
