include(GoogleTest)

# Test code is compiled without optimisation and with line tables only: its time goes into
# generating GoogleTest's templates, which -O2 nearly doubled and full debug information made a
# fifth longer, and a failure's trace still names the line. What it tests is built as the build
# type says. The precompiled test headers share the options.
set(BENCH_TEST_COMPILE_OPTIONS -O0 -g1)

# The test files of one program that are compiled alike (the same definitions, options and
# precompiled headers) are compiled together (BENCH_UNITY, cmake/Unity.cmake), up to
# BENCH_TEST_UNITY_BATCH files in one compiler run: each file's own compile was mostly loading
# the precompiled headers and generating the same GoogleTest templates again.
set(BENCH_TEST_UNITY_BATCH 8)

# bench_add_gtest(NAME <name> LABEL <unit|ui|e2e> [THREADS] [OWN_PROGRAM]
#                 SOURCES <files...> LIBS <targets...> [PROPERTIES <test properties...>])
# One test file (or a few) per idea, compiled as the object library <name>, so its definitions,
# libraries and dependencies stay its own (target_compile_definitions(<name> ...) works as on any
# target). The objects are linked into one test program per room, label and kind of main
# (bench_test_program tells which): a program per file linked Qt and listed its cases 133 times.
# The files of a program's tests that compile alike are compiled together in batches (see
# _bench_link_test_program): two test files of one folder must not give file-local helpers the
# same name (a clash is a compile error; -DBENCH_UNITY=OFF compiles each file alone).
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
  set_target_properties(${T_NAME} PROPERTIES UNITY_BUILD OFF)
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
    # Its tests are linked in when the folder's CMakeLists.txt is read to its end, after what
    # the callers add to each test.
    # (A deferred call reads its variables when it runs, hence the program's name written in.)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _bench_link_test_program ${program})")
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
  set_property(TARGET ${program} APPEND PROPERTY BENCH_TESTS ${T_NAME})
  set_target_properties(${T_NAME} PROPERTIES BENCH_TEST_PROGRAM ${program})
endfunction()

# What makes a test's files compile differently from another's (its libraries aside: they add
# only include folders and Qt's module macros, which every test of a program may share).
set(_bench_compile_properties COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FEATURES
  INCLUDE_DIRECTORIES PRECOMPILE_HEADERS_REUSE_FROM AUTOMOC AUTOUIC AUTORCC)

# Links the tests of <program> into it. Tests whose files compile alike form one object library
# <program>_unity<N> compiled in batches (a test alone is batched itself); the tests' own object
# libraries are then left out of the build, yet stay the place to add a test's definitions,
# libraries and dependencies. The program links each test's libraries itself too: what they hand
# on as sources (the Qt resources' object files) reaches a program, never an object library.
function(_bench_link_test_program program)
  get_target_property(tests ${program} BENCH_TESTS)
  set(groups "")
  foreach(test IN LISTS tests)
    set(key "")
    foreach(property IN LISTS _bench_compile_properties)
      get_target_property(value ${test} ${property})
      string(APPEND key "${property}=${value}\n")
    endforeach()
    string(MD5 group "${key}")
    if(NOT group IN_LIST groups)
      list(APPEND groups ${group})
    endif()
    list(APPEND tests_${group} ${test})
  endforeach()

  set(index 0)
  foreach(group IN LISTS groups)
    set(members ${tests_${group}})
    set(SOURCES "")
    set(LINK_LIBRARIES "")
    set(MANUALLY_ADDED_DEPENDENCIES "")
    foreach(test IN LISTS members)
      foreach(property SOURCES LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
        get_target_property(value ${test} ${property})
        if(value)
          list(APPEND ${property} ${value})
        endif()
      endforeach()
    endforeach()
    foreach(list SOURCES LINK_LIBRARIES MANUALLY_ADDED_DEPENDENCIES)
      if(${list})
        list(REMOVE_DUPLICATES ${list})
      endif()
    endforeach()
    # As many batches as the most files in one asks for, of even size.
    list(LENGTH SOURCES files)
    math(EXPR batches "(${files} + ${BENCH_TEST_UNITY_BATCH} - 1) / ${BENCH_TEST_UNITY_BATCH}")
    math(EXPR batch "(${files} + ${batches} - 1) / ${batches}")
    list(LENGTH members count)
    if(NOT BENCH_UNITY OR count EQUAL 1)
      set(objects ${members})
      if(BENCH_UNITY AND files GREATER 1)
        set_target_properties(${members} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
      endif()
    else()
      math(EXPR index "${index} + 1")
      set(objects ${program}_unity${index})
      add_library(${objects} OBJECT ${SOURCES})
      list(GET members 0 first)
      foreach(property IN LISTS _bench_compile_properties)
        get_target_property(value ${first} ${property})
        if(value AND NOT property STREQUAL "PRECOMPILE_HEADERS_REUSE_FROM")
          set_property(TARGET ${objects} PROPERTY ${property} "${value}")
        endif()
      endforeach()
      get_target_property(headers ${first} PRECOMPILE_HEADERS_REUSE_FROM)
      if(headers)
        target_precompile_headers(${objects} REUSE_FROM ${headers})
      endif()
      target_link_libraries(${objects} PRIVATE ${LINK_LIBRARIES})
      if(MANUALLY_ADDED_DEPENDENCIES)
        add_dependencies(${objects} ${MANUALLY_ADDED_DEPENDENCIES})
      endif()
      set_target_properties(${objects} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
      set_target_properties(${members} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
    target_link_libraries(${program} PRIVATE ${objects} ${LINK_LIBRARIES})
  endforeach()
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

# The sanitizer builds build what the suite runs: the programs under tests/ that no test runs
# and no test needs (benchmarks, screenshot writers) are left out of their `all`.
function(_bench_leave_out_extras)
  set(directories ${PROJECT_SOURCE_DIR})
  set(targets "")
  set(needed "")
  while(directories)
    list(POP_FRONT directories directory)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    list(APPEND directories ${subdirectories})
    get_property(tests DIRECTORY ${directory} PROPERTY TESTS)
    list(APPEND needed ${tests})
    get_property(here DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS here)
      get_target_property(dependencies ${target} MANUALLY_ADDED_DEPENDENCIES)
      if(dependencies)
        list(APPEND needed ${dependencies})
      endif()
      string(FIND "${directory}/" "${PROJECT_SOURCE_DIR}/tests/" in_tests)
      get_target_property(type ${target} TYPE)
      get_target_property(program_tests ${target} BENCH_TESTS)
      if(in_tests EQUAL 0 AND type STREQUAL "EXECUTABLE" AND NOT program_tests)
        list(APPEND targets ${target})
      endif()
    endforeach()
  endwhile()
  foreach(target IN LISTS targets)
    if(NOT target IN_LIST needed)
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
      list(APPEND left_out ${target})
    endif()
  endforeach()
  message(STATUS "Left out of the sanitizer build: ${left_out}")
endfunction()
if(BENCH_SANITIZE)
  cmake_language(DEFER CALL _bench_leave_out_extras)
endif()
