# vorn_unit_tests(NAME SOURCES ... LIBS ...): one GoogleTest executable whose tests CTest runs
# one by one, labelled unit. Both builds use it: the Linux build for every folder of src/, the
# Windows build for the Flash hosting component, whose programs the toolchain's emulator runs
# under Wine (hence the discovery time allowed for Wine's start).
include(GoogleTest)

function(vorn_unit_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vorn_warnings GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS unit)
endfunction()
