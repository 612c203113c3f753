/*
 * Compares Base64 with fixed pairs whose last group holds one, two or three bytes.
 */
#include "tesmar/registry/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace tesmar {
namespace {

TEST(Base64, EncodesEveryLengthOfTheLastGroup) {
    // The explicit length 5 keeps the leading NUL, which would otherwise end the literal.
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xFF\xFE\x3E\x3F", 5), "AP/+Pj8="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64(c.bytes), c.text) << c.text;
    }
}

}  // namespace
}  // namespace tesmar
