include(GoogleTest)

# Test code is compiled without optimisation and with line tables only: its time goes into
# generating GoogleTest's templates, which -O2 nearly doubled and full debug information made a
# fifth longer, and a failure's trace still names the line. What it tests is built as the build
# type says. The precompiled test headers share the options.
set(BENCH_TEST_COMPILE_OPTIONS -O0 -g1)

# bench_add_gtest(NAME <name> LABEL <unit|ui|e2e> [THREADS] [OWN_PROGRAM]
#                 SOURCES <files...> LIBS <targets...> [PROPERTIES <test properties...>])
# One test file (or a few) per idea, compiled as the object library <name>, so its definitions,
# libraries and dependencies stay its own (target_compile_definitions(<name> ...) works as on any
# target). The objects are linked into one test program per room, label and kind of main
# (bench_test_program tells which): a program per file linked Qt and listed its cases 133 times.
# Every case still runs in a process of its own, as CTest starts the program once per case.
# OWN_PROGRAM keeps a test in a program of its own, for a test that changes the whole process.
# THREADS adds the label `threads` (serial lines, emulators, tick-driven procedures, anything that
# starts a thread): CI runs those tests again under ThreadSanitizer. PROPERTIES are the CTest
# properties of the cases; every test of one program must give the same.
function(bench_add_gtest)
  cmake_parse_arguments(T "THREADS;OWN_PROGRAM" "NAME;LABEL" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  set(qt_main FALSE)
  if(qt_test_main IN_LIST T_LIBS)
    set(qt_main TRUE)
    list(REMOVE_ITEM T_LIBS qt_test_main)
  endif()

  add_library(${T_NAME} OBJECT ${T_SOURCES})
  target_compile_options(${T_NAME} PRIVATE ${BENCH_TEST_COMPILE_OPTIONS})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(qt_main)
    target_link_libraries(${T_NAME} PRIVATE Qt6::Widgets Qt6::Test)
    target_precompile_headers(${T_NAME} REUSE_FROM bench_qt_test_headers)
  else()
    target_precompile_headers(${T_NAME} REUSE_FROM bench_test_headers)
  endif()

  if(T_OWN_PROGRAM)
    set(program ${T_NAME}_program)
  else()
    file(RELATIVE_PATH room ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" room "${room}")
    set(program ${room}_${T_LABEL})
    if(qt_main)
      string(APPEND program _qt)
    endif()
    if(T_THREADS)
      string(APPEND program _threads)
    endif()
    string(APPEND program _tests)
  endif()

  if(NOT TARGET ${program})
    add_executable(${program})
    if(qt_main)
      target_link_libraries(${program} PRIVATE qt_test_main)
    else()
      target_link_libraries(${program} PRIVATE GTest::gtest_main)
    endif()
    gtest_discover_tests(${program}
      PROPERTIES LABELS ${T_LABEL} ${T_PROPERTIES}
      DISCOVERY_TIMEOUT 60)
    set_target_properties(${program} PROPERTIES BENCH_TEST_PROPERTIES "${T_PROPERTIES}")
    if(T_THREADS)
      bench_label_threads(${program} ${T_LABEL})
    endif()
  else()
    get_target_property(properties ${program} BENCH_TEST_PROPERTIES)
    if(NOT properties STREQUAL "${T_PROPERTIES}")
      message(FATAL_ERROR "${T_NAME}: the tests of ${program} must share their PROPERTIES")
    endif()
  endif()
  # The program links the test's libraries itself too: what they hand on as sources (the Qt
  # resources' object files) reaches a program, never an object library.
  target_link_libraries(${program} PRIVATE ${T_NAME} ${T_LIBS})
  set_target_properties(${T_NAME} PROPERTIES BENCH_TEST_PROGRAM ${program})
endfunction()

# bench_test_program(<name> <variable>): the program that runs the test <name>.
function(bench_test_program name variable)
  get_target_property(program ${name} BENCH_TEST_PROGRAM)
  set(${variable} ${program} PARENT_SCOPE)
endfunction()

# bench_label_threads(<program> <its label>): adds the label `threads` to the cases of a test
# program. The discovered cases take one label through gtest_discover_tests; the second is set
# when CTest reads the cases in.
function(bench_label_threads program label)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${program}_threads.cmake)
  file(WRITE ${script}
    "foreach(test IN LISTS ${program}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${label};threads\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  set_property(GLOBAL APPEND PROPERTY BENCH_TESTS_threads ${program})
endfunction()

# Target tests-threads builds only the tests labelled `threads`, for CI's ThreadSanitizer run.
# Called once, after every test has been added.
function(bench_add_threads_target)
  get_property(targets GLOBAL PROPERTY BENCH_TESTS_threads)
  add_custom_target(tests-threads)
  if(targets)
    add_dependencies(tests-threads ${targets})
  endif()
endfunction()
