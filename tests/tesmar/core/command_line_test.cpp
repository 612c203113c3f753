#include "tesmar/core/command_line.h"

#include <gtest/gtest.h>

namespace tesmar {
namespace {

struct Case {
    std::vector<std::string> arguments;
    bool debug;
    bool imitator;
};

TEST(CommandLine, FlagsAnyPrefixAnyCaseOthersIgnored) {
    const std::vector<Case> cases{
        {{}, false, false},
        {{"/debug"}, true, false},
        {{"-IMITATOR"}, false, true},
        {{"-Debug", "/iMiTaToR"}, true, true},
        {{"/imitator", "/imitator"}, false, true},
        {{"debug", "imitator"}, false, false},  // plain arguments, not flags
        {{"protocol.htm", "/verbose", "--debug", "-", "/"}, false, false},
        {{"/debugx", "-imitate"}, false, false},
    };
    for (const auto& c : cases) {
        const auto options = ParseCommandLine(c.arguments);
        std::string joined;
        for (const auto& a : c.arguments) {
            joined += a + ' ';
        }
        EXPECT_EQ(options.debug, c.debug) << joined;
        EXPECT_EQ(options.imitator, c.imitator) << joined;
    }
}

TEST(CommandLine, OptionsReachTheRecordAndTheSimulatorIsRecorderNine) {
    VerificationRecord record;
    ApplyOptions({.debug = true, .imitator = false}, record);
    EXPECT_TRUE(record.debug);
    EXPECT_FALSE(record.simulator);
    EXPECT_EQ(record.serialNumber, -1);

    ApplyOptions({.debug = false, .imitator = true}, record);
    EXPECT_FALSE(record.debug);
    EXPECT_TRUE(record.simulator);
    EXPECT_EQ(record.serialNumber, 9);
}

}  // namespace
}  // namespace tesmar
