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

# quillon_add_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [SPLIT])
#   A GoogleTest program with exactly the libraries it needs, registered with CTest as one
#   test that runs the whole program: one process per program instead of one per test case
#   keeps the run cheap (a sanitizer process start costs about a third of a second). A
#   failure prints GoogleTest's output with the failing cases; run one case with
#   `build-test/tests/NAME --gtest_filter=Suite.Case`. The test main picks the offscreen
#   platform and a private HOME itself.
#   SPLIT: a program that runs for minutes is registered as one test a source file instead,
#   NAME.<file> (see quillon_add_test_parts), so that its parts spread over the cores and each
#   stays far inside CTest's time-out on a loaded machine.
function(quillon_add_test name)
  cmake_parse_arguments(ARG "SPLIT" "" "SOURCES;DEPS;LABELS" ${ARGN})
  foreach(src IN LISTS ARG_SOURCES)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${src})
      message(FATAL_ERROR "quillon_add_test(${name}): missing source ${src}")
    endif()
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} quillon_testsupport GTest::gtest Qt6::Test)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ARG_SPLIT)
    quillon_add_test_parts(${name} "${ARG_LABELS}" ${ARG_SOURCES})
    return()
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QUILLON_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
    LABELS "${ARG_LABELS}"
    TIMEOUT 900)
endfunction()

# quillon_add_ui_language_test(NAME FILTER)
#   Runs the cases of test program NAME that FILTER names (--gtest_filter) once more, as
#   NAME.GermanUiInC, in the C.UTF-8 locale: cases that print or show with the German texts,
#   whose figures and dates must follow the UI language whatever the process locale (the test
#   run's own locale is German, which would hide a figure that follows the process locale).
function(quillon_add_ui_language_test name filter)
  add_test(NAME ${name}.GermanUiInC COMMAND ${name} --gtest_brief=1 --gtest_filter=${filter})
  set_tests_properties(${name}.GermanUiInC PROPERTIES
    ENVIRONMENT "LC_ALL=C.UTF-8;LANG=C.UTF-8;QUILLON_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
    TIMEOUT 900)
endfunction()

# quillon_add_test_parts(NAME LABELS SOURCES...)
#   Registers program NAME as one test a source file that defines test suites, NAME.<file>,
#   which runs those suites (--gtest_filter), and NAME.rest, which runs every case no part
#   names: a suite added since CMake last read the sources, or one whose name the pattern
#   below misses, still runs. A suite in several files runs in the part of the first one.
function(quillon_add_test_parts name labels)
  set(taken "")
  set(all_filters "")
  foreach(src IN LISTS ARGN)
    file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${src} lines
         REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([ \t]*[A-Za-z_0-9]+[ \t]*,")
    set(filters "")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*[A-Z_]+\\([ \t]*([A-Za-z_0-9]+).*" "\\1" suite "${line}")
      if(NOT suite IN_LIST taken)
        list(APPEND taken ${suite})
        # Plain and fixture suites, instantiated value-parameterized ones, typed ones.
        list(APPEND filters "${suite}.*" "*/${suite}.*" "${suite}/*")
      endif()
    endforeach()
    if(NOT filters)
      continue()
    endif()
    get_filename_component(part ${src} NAME_WE)
    list(JOIN filters ":" filter)
    quillon_register_test_part(${name}.${part} ${name} "${labels}" "--gtest_filter=${filter}")
    list(APPEND all_filters ${filters})
  endforeach()
  list(JOIN all_filters ":" others)
  quillon_register_test_part(${name}.rest ${name} "${labels}" "--gtest_filter=-${others}")
endfunction()

function(quillon_register_test_part test program labels filter)
  add_test(NAME ${test} COMMAND ${program} --gtest_brief=1 ${filter})
  set_tests_properties(${test} PROPERTIES
    ENVIRONMENT "QUILLON_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
    LABELS "${labels}"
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
    ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
endfunction()
