#include "emulators/recorder/emulator_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace emu {
namespace {

TEST(EmulatorOptions, DefaultsServeAsciiAtAddressOneWithTheDefaultPassword) {
    const ParsedOptions p = ParseOptions({});
    ASSERT_TRUE(p.options);
    EXPECT_EQ(p.options->framing, tesmar::FramingKind::Ascii);
    EXPECT_EQ(p.options->address, 1);
    EXPECT_EQ(p.options->recorder.password, (1234u << 16) | 5678u);
    EXPECT_EQ(p.options->recorder.model, std::uint32_t{tesmar::kRecorderModelVm714});
    EXPECT_EQ(p.options->recorder.busyAfterModeChange, std::chrono::milliseconds(200));
}

TEST(EmulatorOptions, TakesEveryOption) {
    const ParsedOptions p =
        ParseOptions({"--link", "build/recorder-line", "--framing", "rtu", "--address", "255",
                      "--serial", "70001", "--password", "00099999", "--model", "1", "--busy-ms",
                      "0", "--control", "/tmp/c", "--window", "--seed", "9"});
    ASSERT_TRUE(p.options) << p.message;
    const EmulatorOptions& o = *p.options;
    EXPECT_EQ(o.link, "build/recorder-line");
    EXPECT_EQ(o.framing, tesmar::FramingKind::Rtu);
    EXPECT_EQ(o.address, 255);
    EXPECT_EQ(o.recorder.serialNumber, 70001u);
    EXPECT_EQ(o.recorder.password, (9u << 16) | 9999u);
    EXPECT_EQ(o.recorder.model, std::uint32_t{tesmar::kRecorderModelVm713});
    EXPECT_EQ(o.recorder.busyAfterModeChange, std::chrono::milliseconds(0));
    EXPECT_EQ(o.control, "/tmp/c");
    EXPECT_TRUE(o.window);
    EXPECT_EQ(o.seed, 9u);
}

TEST(EmulatorOptions, RefusesBadValuesWithTheirName) {
    const std::vector<std::vector<std::string>> bad = {
        {"--password", "1234567"},   {"--password", "1234567a"},
        {"--password", "123456789"}, {"--address", "0"},
        {"--address", "256"},        {"--model", "3"},
        {"--framing", "tcp"},        {"--serial", "0"},
        {"--serial", "-1"},          {"--busy-ms", "x"},
        {"--baud", "1e5"},           {"--link"},
        {"--colour", "red"},         {"--link", "a", "--device", "/dev/ttyS0"},
    };
    for (const auto& args : bad) {
        const ParsedOptions p = ParseOptions(args);
        EXPECT_FALSE(p.options) << args[0];
        EXPECT_THAT(p.message, ::testing::HasSubstr("usage:")) << args[0];
        EXPECT_FALSE(p.help);
    }
}

TEST(EmulatorOptions, PasswordValueFollowsThePasswordDialog) {
    EXPECT_EQ(PasswordValue("00000000"), 0u);
    EXPECT_EQ(PasswordValue("99999999"), (9999u << 16) | 9999u);
    EXPECT_EQ(PasswordValue("00010002"), (1u << 16) | 2u);
    EXPECT_FALSE(PasswordValue("1234 678"));
}

}  // namespace
}  // namespace emu
