# Toolchain of the 64-bit Windows build (PE32+ programs run under 64-bit Wine):
#   cmake -S . -B build-win64 --toolchain cmake/mingw-w64-x86_64.cmake
# cmake/windows-build.cmake says what that build holds.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VORN_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
