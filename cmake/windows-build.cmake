# The Windows build, configured with a toolchain file of this folder (tools/test-windows.sh
# does it): the Flash hosting component's portable core, its Windows layer
# (src/flashhost/win32/) and their tests, as Windows programs that CTest runs under Wine, plus
# the test modules they load and a benchmark of the loader. The Qt program is not built for Windows: the component is the
# one part of vorn whose Windows behaviour is tested, because it executes Windows modules.

# GoogleTest from Debian's sources (package googletest), built here for the target machine;
# it names its targets GTest::gtest and so on, as the Linux build's installed package does.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

enable_testing()
include(${PROJECT_SOURCE_DIR}/cmake/unit-tests.cmake)
add_subdirectory(src/flashhost)
add_subdirectory(src/flashhost/win32)
add_subdirectory(tests/support)
add_subdirectory(tests/unit/flashhost)
add_subdirectory(tests/unit/flashhost/win32)

# The loader beside the system's LoadLibraryA, run by hand under Wine (the source says how).
if(VORN_BUILD_BENCH)
  add_executable(win32_loader_bench bench/win32_loader_bench.cpp)
  target_link_libraries(win32_loader_bench PRIVATE vorn_flashhost_win32 vorn_win32_modules
                        vorn_warnings)
endif()
