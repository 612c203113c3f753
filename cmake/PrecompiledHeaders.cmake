# Headers that many files parse, compiled once and reused (GCC's precompiled headers). A
# precompiled header is used only by a file compiled with the same flags and macros, hence one
# set per kind of target. Each set is compiled by a target of its own, from an empty source.

set(_bench_std_headers <algorithm> <chrono> <filesystem> <fstream> <functional> <memory>
  <optional> <sstream> <string> <vector>)
set(_bench_qt_widgets_headers <QApplication> <QComboBox> <QDialog> <QGridLayout> <QGroupBox>
  <QLabel> <QLineEdit> <QPushButton> <QVBoxLayout> <QWidget>)

# The window libraries (Qt Widgets): bench_precompile_qt_widgets(<library>).
add_library(bench_qt_widgets_headers OBJECT ${CMAKE_CURRENT_LIST_DIR}/empty.cpp)
target_link_libraries(bench_qt_widgets_headers PRIVATE Qt6::Widgets)
target_precompile_headers(bench_qt_widgets_headers PRIVATE
  ${_bench_std_headers} ${_bench_qt_widgets_headers})

function(bench_precompile_qt_widgets target)
  target_precompile_headers(${target} REUSE_FROM bench_qt_widgets_headers)
endfunction()

# Test code (bench_add_gtest), compiled with BENCH_TEST_COMPILE_OPTIONS: GoogleTest alone, and
# with Qt Widgets for the tests that run in a Qt application. Qt Test stays out: it defines each
# test folder's own path, and a header compiled with another is not used.
add_library(bench_test_headers OBJECT ${CMAKE_CURRENT_LIST_DIR}/empty.cpp)
target_link_libraries(bench_test_headers PRIVATE GTest::gtest GTest::gmock)
target_compile_options(bench_test_headers PRIVATE ${BENCH_TEST_COMPILE_OPTIONS})
target_precompile_headers(bench_test_headers PRIVATE
  <gtest/gtest.h> <gmock/gmock.h> ${_bench_std_headers})

add_library(bench_qt_test_headers OBJECT ${CMAKE_CURRENT_LIST_DIR}/empty.cpp)
target_link_libraries(bench_qt_test_headers PRIVATE GTest::gtest GTest::gmock Qt6::Widgets)
target_compile_options(bench_qt_test_headers PRIVATE ${BENCH_TEST_COMPILE_OPTIONS})
target_precompile_headers(bench_qt_test_headers PRIVATE
  <gtest/gtest.h> <gmock/gmock.h> ${_bench_std_headers} ${_bench_qt_widgets_headers})
