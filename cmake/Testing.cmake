include(GoogleTest)

# bench_add_gtest(NAME <name> LABEL <unit|ui|e2e> [THREADS] SOURCES <files...> LIBS <targets...>)
# One test executable per idea; each case is registered with CTest under the given label.
# THREADS adds the label `threads` (serial lines, emulators, tick-driven procedures, anything that
# starts a thread): CI runs those tests again under ThreadSanitizer.
function(bench_add_gtest)
  cmake_parse_arguments(T "THREADS" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL}
    DISCOVERY_TIMEOUT 60)
  if(T_THREADS)
    bench_label_threads(${T_NAME} ${T_LABEL})
  endif()
endfunction()

# bench_label_threads(<target> <its label>): adds the label `threads` to the cases of a test
# executable registered with gtest_discover_tests some other way. The discovered cases take one
# label through gtest_discover_tests; the second is set when CTest reads the cases in.
function(bench_label_threads target label)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_threads.cmake)
  file(WRITE ${script}
    "foreach(test IN LISTS ${target}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${label};threads\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  set_property(GLOBAL APPEND PROPERTY BENCH_TESTS_threads ${target})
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
