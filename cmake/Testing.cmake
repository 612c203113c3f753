include(GoogleTest)

# bench_add_gtest(NAME <name> LABEL <unit|ui|e2e> SOURCES <files...> LIBS <targets...>)
# One test executable per idea; each case is registered with CTest under the given label.
function(bench_add_gtest)
  cmake_parse_arguments(T "" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL}
    DISCOVERY_TIMEOUT 60)
endfunction()
