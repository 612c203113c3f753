/*
 * Checks how program arguments become options and how those options reach the verification record.
 * Plain flags only switch something on, while the journal and resume flags also carry a value,
 * either in the next argument or after an equals sign. The last test applies parsed-style options
 * to a record, where the imitator also fixes the serial number.
 */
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
    // A flag is one slash or dash and then the whole name in any case, so "/debugx" and "--debug"
    // both leave debug off.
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

TEST(CommandLine, TheJournalFollowsItsFlag) {
    struct JournalCase {
        std::vector<std::string> arguments;
        std::optional<std::string> journal;
    };
    // The value is taken as it stands: its case is kept, and a leading slash does not turn it into
    // a flag.
    const std::vector<JournalCase> cases{
        {{}, std::nullopt},
        {{"--journal", "service=Lab"}, "service=Lab"},
        {{"/JOURNAL", "/srv/Journal.sqlite", "/debug"}, "/srv/Journal.sqlite"},
        {{"--journal=postgresql://db/Lab"}, "postgresql://db/Lab"},
        {{"-journal"}, std::nullopt},  // nothing follows
        {{"journal", "x"}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseCommandLine(c.arguments).journal, c.journal)
            << (c.arguments.empty() ? "" : c.arguments.front());
    }
    // Only one argument is taken as the value, so the flag behind it still counts.
    EXPECT_TRUE(ParseCommandLine({"--journal", "/j.sqlite", "/debug"}).debug);
}

TEST(CommandLine, TheFileToTakeBackFollowsResume) {
    struct ResumeCase {
        std::vector<std::string> arguments;
        std::optional<std::string> resume;
    };
    const std::vector<ResumeCase> cases{
        {{}, std::nullopt},
        {{"--resume", "/data/unfinished/2026-12-15 091500.json"},
         "/data/unfinished/2026-12-15 091500.json"},
        {{"/RESUME", "a.json", "/debug"}, "a.json"},
        {{"--resume=b.json"}, "b.json"},
        {{"-resume"}, std::nullopt},  // nothing follows
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseCommandLine(c.arguments).resume, c.resume)
            << (c.arguments.empty() ? "" : c.arguments.front());
    }
    EXPECT_TRUE(ParseCommandLine({"--resume", "a.json", "/debug"}).debug);
}

TEST(CommandLine, OptionsReachTheRecordAndTheSimulatorIsRecorderNine) {
    VerificationRecord record;
    ApplyOptions({.debug = true, .imitator = false}, record);
    EXPECT_TRUE(record.debug);
    EXPECT_FALSE(record.simulator);
    EXPECT_EQ(record.serialNumber, -1);

    // The same record is used again, so this also shows that debug is cleared and not merely left
    // alone when its option is off.
    ApplyOptions({.debug = false, .imitator = true}, record);
    EXPECT_FALSE(record.debug);
    EXPECT_TRUE(record.simulator);
    EXPECT_EQ(record.serialNumber, 9);
}

}  // namespace
}  // namespace tesmar
