# tallyrow_library(NAME SOURCES ... DEPS ...): a static library whose includes are rooted at the repository.
function(tallyrow_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# tallyrow_test(NAME SOURCES ... DEPS ...): a GoogleTest program registered with ctest.
# Discovery runs at test time, so a test program that opens a window never runs during the build.
# Every test gets a private HOME and XDG_DATA_HOME so nothing can touch the real home directory,
# and Qt runs headless.
function(tallyrow_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(NOT ARG_DEPS MATCHES "gtest_main|tallyrow_test_main")
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set(home "${CMAKE_BINARY_DIR}/test-home/${name}")
  file(MAKE_DIRECTORY "${home}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT
      "HOME=${home};XDG_DATA_HOME=${home}/data;XDG_RUNTIME_DIR=${home};QT_QPA_PLATFORM=offscreen;TZ=UTC")
endfunction()

# tallyrow_bench(NAME SOURCES ... DEPS ...): a Google Benchmark program (built, never run by ctest).
function(tallyrow_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
