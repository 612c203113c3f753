#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/tesmar/protocol/program_run.h"

namespace tesmar::testing {

// Runs one of poppler's tools (pdftotext, pdffonts, pdftoppm) on a PDF. Without the tool the
// test fails with the reason; it is never skipped.
inline ProgramRun RunPoppler(const std::string& tool, const std::string& arguments,
                             const std::filesystem::path& folder) {
    if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) {
        ADD_FAILURE() << tool << " is missing: install poppler-utils (scripts/setup does)";
        return {-1, "", ""};
    }
    return RunProgram(tool, arguments, folder);
}

}  // namespace tesmar::testing
