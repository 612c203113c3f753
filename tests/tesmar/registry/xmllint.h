#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/tesmar/protocol/golden_files.h"

namespace tesmar::testing {

// The independent check of an upload file: xmllint against the schema the project carries.
// Without xmllint the check fails; it is never skipped.
inline ::testing::AssertionResult ValidByXmllint(const std::filesystem::path& file) {
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
        return ::testing::AssertionFailure()
               << "xmllint is missing: install libxml2-utils (scripts/setup does)";
    }
    const std::filesystem::path report = file.string() + ".xmllint";
    const std::string command = std::string("xmllint --noout --schema '") + TESMAR_IMPORT_SCHEMA +
                                "' '" + file.string() + "' >'" + report.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = ReadBytes(report);
    std::filesystem::remove(report);
    if (status != 0) {
        return ::testing::AssertionFailure() << file << " is refused by xmllint:\n" << output;
    }
    return ::testing::AssertionSuccess() << output;
}

}  // namespace tesmar::testing
