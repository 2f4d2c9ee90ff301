# quillon_add_library(NAME SOURCES ... [DEPS ...])
#   One static library per subsystem folder, with an explicit source list.
function(quillon_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  foreach(src IN LISTS ARG_SOURCES)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src})
      message(FATAL_ERROR "quillon_add_library(${name}): missing source ${src}")
    endif()
  endforeach()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# quillon_add_test(NAME SOURCES ... [DEPS ...] [LABELS ...])
#   A GoogleTest program with exactly the libraries it needs, registered with CTest as one
#   test that runs the whole program: one process per program instead of one per test case
#   keeps the run cheap (a sanitizer process start costs about a third of a second). A
#   failure prints GoogleTest's output with the failing cases; run one case with
#   `build-test/tests/NAME --gtest_filter=Suite.Case`. The test main picks the offscreen
#   platform and a private HOME itself.
function(quillon_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  foreach(src IN LISTS ARG_SOURCES)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src})
      message(FATAL_ERROR "quillon_add_test(${name}): missing source ${src}")
    endif()
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} quillon_testsupport GTest::gtest Qt6::Test)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QUILLON_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
    LABELS "${ARG_LABELS}"
    TIMEOUT 900)
endfunction()

# quillon_add_bench(NAME SOURCES ... [DEPS ...])
function(quillon_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  set_property(GLOBAL APPEND PROPERTY QUILLON_BENCHMARKS ${name})
endfunction()

# quillon_add_tsan_test(NAME SOURCES ...)
#   A GoogleTest program of concurrent code once more under ThreadSanitizer. ThreadSanitizer
#   cannot be combined with the sanitizers of the test build, so the program builds the sources
#   under test itself (SOURCES, paths as given), with its own options, and links nothing built
#   with the others but Qt Core. Registered as "tsan.NAME" with the label tsan.
function(quillon_add_tsan_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES
    COMPILE_OPTIONS "-fsanitize=thread;-fno-omit-frame-pointer;-g;-Wall;-Wextra"
    LINK_OPTIONS "-fsanitize=thread"
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE Qt6::Core GTest::gtest_main)
  add_test(NAME tsan.${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(tsan.${name} PROPERTIES
    LABELS tsan
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
endfunction()
