/*
 * Checks how option words become filter values and how values become the words shown to a user.
 * Options are applied one by one to the same JournalFilter, so each adds its own condition, and a
 * value that cannot be used ends in an OptionError whose message names the option. The last test
 * ties both directions together by parsing each printed word back.
 */
#include "tesmar/journal_tools/filter_options.h"

#include <gtest/gtest.h>

#include "tesmar/journal_tools/journal_texts.h"

namespace tesmar {
namespace {

TEST(FilterOptions, NarrowTheFilterByEachOption) {
    JournalFilter filter;
    for (const auto& [option, value] :
         std::initializer_list<std::pair<const char*, const char*>>{{"--serial", "00042"},
                                                                    {"--from", "2024-02-29"},
                                                                    {"--to", "2026-12-31"},
                                                                    {"--verdict", "failed"},
                                                                    {"--kind", "periodic"},
                                                                    {"--bench", "bench-2"},
                                                                    {"--state", "in-upload"}}) {
        ASSERT_TRUE(IsFilterOption(option)) << option;
        TakeFilterOption(option, value, filter);
    }
    // The serial number stays text, leading zeros included.
    EXPECT_EQ(filter.serialNumber, "00042");
    EXPECT_EQ(filter.from, (LocalTime{2024, 2, 29, 0, 0, 0}));
    // The last day is stored as its midnight, not its end; code that compares moments with it has
    // to allow for that.
    EXPECT_EQ(filter.to, (LocalTime{2026, 12, 31, 0, 0, 0}));
    EXPECT_EQ(filter.verdict, Verdict::Failed);
    EXPECT_EQ(filter.kind, VerificationKind::Periodic);
    EXPECT_EQ(filter.bench, "bench-2");
    EXPECT_EQ(filter.registryState, RegistryState::InUploadFile);
    EXPECT_FALSE(IsFilterOption("--journal"));
}

// Days need the exact digits and a real date: 2025 has no 29 February, though 2024 above does.
// Words are case-sensitive, so "Primary" is refused.
TEST(FilterOptions, RefuseValuesTheyCannotUseNamingTheOption) {
    const struct {
        const char* option;
        const char* value;
        const char* message;
    } cases[] = {
        {"--from", "2025-02-29", "--from: \"2025-02-29\" is not a day as YYYY-MM-DD"},
        {"--to", "15.12.2026", "--to: \"15.12.2026\" is not a day as YYYY-MM-DD"},
        {"--to", "2026-1-15", "--to: \"2026-1-15\" is not a day as YYYY-MM-DD"},
        {"--verdict", "ok", "--verdict: \"ok\" is not passed, failed or no-result"},
        {"--kind", "Primary", "--kind: \"Primary\" is not primary or periodic"},
        {"--state", "sent'--", "--state: \"sent'--\" is not not-sent, in-upload or sent"},
    };
    for (const auto& c : cases) {
        JournalFilter filter;
        try {
            TakeFilterOption(c.option, c.value, filter);
            // Reached only if nothing was thrown; without it an accepted bad value would pass
            // unnoticed.
            ADD_FAILURE() << c.option << " " << c.value << " taken";
        } catch (const OptionError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(JournalTexts, WordsReadBackAsTheirValues) {
    for (const Verdict v : {Verdict::Passed, Verdict::Failed, Verdict::NoResult}) {
        EXPECT_EQ(ParseVerdictWord(VerdictWord(v)), v);
    }
    for (const RegistryState s :
         {RegistryState::NotSent, RegistryState::InUploadFile, RegistryState::ConfirmedSent}) {
        EXPECT_EQ(ParseRegistryStateWord(RegistryStateWord(s)), s);
    }
    // Serial numbers are padded to five digits, and moments are shown without their seconds.
    EXPECT_EQ(SerialText(42), "00042");
    EXPECT_EQ(MomentText({2026, 1, 2, 3, 4, 5}), "2026-01-02 03:04");
    EXPECT_EQ(RegistryStatusText({RegistryState::ConfirmedSent, "upload-2.xml", "2026-12-20"}),
              "sent in upload-2.xml of 2026-12-20");
}

}  // namespace
}  // namespace tesmar
