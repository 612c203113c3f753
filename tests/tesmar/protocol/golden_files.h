#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"

namespace tesmar::testing {

inline std::filesystem::path GoldenPath(const std::string& name) {
    return std::filesystem::path(TESMAR_PROTOCOL_GOLDEN_DIR) / name;
}

// Compares with the golden file, or rewrites it when TESMAR_UPDATE_GOLDEN is set. Rewritten
// goldens are to be read against the expected document before they are committed.
inline void ExpectMatchesGolden(const std::string& actual, const std::string& name) {
    const std::filesystem::path golden = GoldenPath(name);
    if (std::getenv("TESMAR_UPDATE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary) << actual;
        return;
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
    const std::string expected = ReadBytes(golden);
    const auto [a, e] =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (a == actual.end() && e == expected.end()) {
        return;
    }
    const auto at = static_cast<std::size_t>(a - actual.begin());
    const std::size_t from = at < 200 ? 0 : at - 200;
    ADD_FAILURE() << name << " differs at byte " << at << " (sizes " << actual.size() << " and "
                  << expected.size() << ")\n--- expected:\n"
                  << expected.substr(from, 400) << "\n--- actual:\n"
                  << actual.substr(from, 400);
}

}  // namespace tesmar::testing
