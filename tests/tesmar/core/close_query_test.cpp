#include "tesmar/core/close_query.h"

#include <gtest/gtest.h>

#include "tests/support/fake_seams.h"

namespace tesmar {
namespace {

TEST(CloseQuery, AsksAndLeavesRecorderInSetupModeOnlyAfterPortWasOpened) {
    struct Case {
        Answer answer;
        bool portOpened;
        bool closes;
        bool switched;
    };
    for (const auto& c :
         {Case{Answer::No, true, false, false}, Case{Answer::Yes, false, true, false},
          Case{Answer::Yes, true, true, true}}) {
        testing::ScriptedPrompts prompts;
        prompts.answers.push_back(c.answer);
        bool switched = false;
        EXPECT_EQ(ConfirmClose(prompts, c.portOpened, [&] { switched = true; }), c.closes);
        EXPECT_EQ(switched, c.switched);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, "Закрыть программу?");
        EXPECT_EQ(prompts.shown[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(prompts.shown[0].caption, "Поверка");
    }
}

}  // namespace
}  // namespace tesmar
