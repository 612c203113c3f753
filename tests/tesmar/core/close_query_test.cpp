/*
 * Checks the question asked before closing: No keeps the program open whatever the port, while Yes
 * closes it, by way of setup mode if the port was opened.
 */
#include "tesmar/core/close_query.h"

#include <gtest/gtest.h>

#include "tests/support/fake_seams.h"

namespace tesmar {
namespace {

TEST(CloseQuery, AsksAndLeavesRecorderInSetupModeOnlyAfterPortWasOpened) {
    struct Case {
        Answer answer;
        bool portOpened;
        CloseAnswer close;
    };
    for (const auto& c :
         {Case{Answer::No, true, CloseAnswer::Stay}, Case{Answer::No, false, CloseAnswer::Stay},
          Case{Answer::Yes, false, CloseAnswer::Close},
          Case{Answer::Yes, true, CloseAnswer::CloseAfterSetupMode}}) {
        // Fresh prompts for each case keep the count of shown messages at one, and the answer must
        // be queued before AskToClose asks.
        testing::ScriptedPrompts prompts;
        prompts.answers.push_back(c.answer);
        EXPECT_EQ(AskToClose(prompts, c.portOpened), c.close);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, "Закрыть программу?");
        EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Question);
        EXPECT_EQ(prompts.shown[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(prompts.shown[0].caption, "Поверка");
    }
}

}  // namespace
}  // namespace tesmar
