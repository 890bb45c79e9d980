# quelmar_add_test_suite(NAME SOURCES... LIBS...)
# One GoogleTest executable per deliverable; each case becomes its own CTest test.
# Cases are listed when CTest runs, so suites that need a display list them under
# the same virtual X server that runs them.
function(quelmar_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QUELMAR_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  # A sanitizer build runs several times slower than a release build; its tests get time to match.
  set(timeout 300)
  if(QUELMAR_ASAN OR QUELMAR_TSAN)
    set(timeout 900)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # Listing starts Qt and SoQt, under a sanitizer with its exit checks: far beyond the default 5 s.
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${timeout}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
