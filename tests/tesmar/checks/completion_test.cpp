#include "tesmar/checks/completion.h"

#include <gtest/gtest.h>

#include "tests/support/fake_seams.h"

namespace tesmar {
namespace {

TEST(FinishVerification, WritesOnlyWhenAskedAndRetriesUntilWrittenOrCancelled) {
    struct Case {
        bool output;
        int failures;                 // writes that fail before one succeeds
        std::vector<Answer> answers;  // to "Ошибка записи файла протокола"
        bool written;
        int writes;
    };
    const Case cases[] = {
        {false, 0, {}, false, 0},
        {true, 0, {}, true, 1},
        {true, 2, {Answer::Retry, Answer::Retry}, true, 3},
        {true, 5, {Answer::Retry, Answer::Cancel}, false, 2},
    };
    for (const auto& c : cases) {
        testing::ScriptedPrompts prompts;
        prompts.answers.assign(c.answers.begin(), c.answers.end());
        int writes = 0;
        const auto write = [&] {
            return ++writes > c.failures ? ProtocolStatus::Written : ProtocolStatus::WriteFailed;
        };
        const bool written = FinishVerification(c.output, write, prompts);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(writes, c.writes);
        ASSERT_EQ(prompts.shown.size(), c.answers.size());
        for (const auto& shown : prompts.shown) {
            EXPECT_EQ(shown.text, "Ошибка записи файла протокола");
            EXPECT_EQ(shown.icon, MessageIcon::Warning);
            EXPECT_EQ(shown.buttons, MessageButtons::RetryCancel);
            EXPECT_EQ(shown.caption, "Поверка");
        }
    }
}

// The HTML protocol and its record are there; only the PDF beside them is missing. The operator
// is told once, and nothing is written again.
TEST(FinishVerification, ReportsAMissingPdfOnceAndKeepsTheProtocol) {
    struct Case {
        std::vector<ProtocolStatus> statuses;  // of the writes in turn
        std::vector<Answer> answers;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {{ProtocolStatus::PdfWriteFailed}, {Answer::Ok}, {"Ошибка записи протокола в формате PDF"}},
        {{ProtocolStatus::WriteFailed, ProtocolStatus::PdfWriteFailed},
         {Answer::Retry, Answer::Ok},
         {"Ошибка записи файла протокола", "Ошибка записи протокола в формате PDF"}},
    };
    for (const auto& c : cases) {
        testing::ScriptedPrompts prompts;
        prompts.answers.assign(c.answers.begin(), c.answers.end());
        std::size_t writes = 0;
        const auto write = [&] { return c.statuses.at(writes++); };
        EXPECT_TRUE(FinishVerification(true, write, prompts));
        EXPECT_EQ(writes, c.statuses.size());
        ASSERT_EQ(prompts.shown.size(), c.texts.size());
        EXPECT_EQ(prompts.shown.back().text, c.texts.back());
        EXPECT_EQ(prompts.shown.back().icon, MessageIcon::Warning);
        EXPECT_EQ(prompts.shown.back().buttons, MessageButtons::Ok);
    }
}

}  // namespace
}  // namespace tesmar
