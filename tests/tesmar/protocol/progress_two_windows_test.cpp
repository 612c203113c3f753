// Two windows of the wizard on one data folder: each keeps a verification of its own, neither is
// offered the other's live verification to carry on, and neither's end removes the other's.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tesmar/core/wizard_navigation.h"
#include "tesmar/protocol/record_file.h"
#include "tesmar/protocol/verification_in_progress.h"
#include "tests/support/fake_seams.h"
#include "tests/support/file_bytes.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

namespace fs = std::filesystem;

// One window: its prompts, its file of the verification in progress and the verification itself.
struct Window {
    Window(const fs::path& folder, const testing::FakeClock& clock, int serialNumber)
        : file(folder, prompts, clock) {
        record.serialNumber = serialNumber;
        saved = file.OfferToResume();
        if (saved) {
            CarryOn(*saved, record, states, steps);
        }
    }

    void Enter(const std::string& temperature) {
        steps.temperature = temperature;
        ASSERT_TRUE(file.Save(record, states, steps, kClimatePage, {}));
    }
    std::string Kept() const {
        return ParseProgressFile(testing::ReadBytes(file.Path())).steps.temperature;
    }

    testing::ScriptedPrompts prompts;
    ProgressFile file;
    std::optional<VerificationInProgress> saved;
    VerificationRecord record;
    SignalStateTable states;
    StepResults steps;
};

class TwoWindows : public ::testing::Test {
protected:
    fs::path Folder() const { return home.path() / "Kvirta" / "tesmar"; }

    testing::TempFolder home;
    testing::FakeClock clock;
};

TEST_F(TwoWindows, EachKeepsItsOwnAndNeitherIsOfferedTheOthers) {
    Window first(Folder(), clock, 101);
    first.Enter("21");
    Window second(Folder(), clock, 202);
    EXPECT_FALSE(second.saved) << "a live verification is never offered";
    EXPECT_TRUE(second.prompts.shown.empty());
    second.Enter("22");
    EXPECT_NE(second.file.Path(), first.file.Path());

    // Saves in turn never touch the other's file.
    for (int i = 0; i < 20; ++i) {
        first.Enter("1" + std::to_string(i));
        second.Enter("2" + std::to_string(i));
        EXPECT_EQ(first.Kept(), "1" + std::to_string(i));
        EXPECT_EQ(second.Kept(), "2" + std::to_string(i));
    }

    // The first one's end leaves the second's verification alone.
    first.file.Remove();
    EXPECT_TRUE(fs::exists(second.file.Path()));
    EXPECT_EQ(second.Kept(), "219");
}

TEST_F(TwoWindows, AWindowThatDiedLeavesItsVerificationToTheNextStartOnly) {
    fs::path left;
    {
        Window crashed(Folder(), clock, 303);
        crashed.Enter("23");
        left = crashed.file.Path();
        // The window ends without its verification ending: as a crash leaves it.
    }
    Window live(Folder(), clock, 404);
    ASSERT_TRUE(live.saved) << "the file no window holds is offered";
    EXPECT_EQ(live.saved->steps.temperature, "23");
    EXPECT_EQ(live.file.Path(), left);

    Window another(Folder(), clock, 505);
    EXPECT_FALSE(another.saved) << "now the verification is live in the window that took it";
    EXPECT_TRUE(another.prompts.shown.empty());
}

// "Нет" in one window never moves the verification another window works on.
TEST_F(TwoWindows, NoInOneWindowLeavesTheOthersVerificationAlone) {
    {
        Window crashed(Folder(), clock, 606);
        crashed.Enter("26");
    }
    Window working(Folder(), clock, 707);
    working.Enter("27");
    ASSERT_TRUE(working.saved);

    testing::ScriptedPrompts refusing;
    refusing.answers = {Answer::No};
    ProgressFile third(Folder(), refusing, clock);
    EXPECT_FALSE(third.OfferToResume());
    EXPECT_TRUE(refusing.shown.empty());
    EXPECT_EQ(working.Kept(), "27");
    EXPECT_FALSE(fs::exists(Folder() / kUnfinishedFolderName));
}

// The lock is the operating system's: a window of another process holds it while it lives, and
// it goes with the process, however the process ends.
TEST_F(TwoWindows, AWindowInAnotherProcessHoldsItsVerificationUntilItIsKilled) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        Window other(Folder(), clock, 808);
        other.Enter("28");
        const char done = 'x';
        (void)!::write(ready[1], &done, 1);
        ::pause();
        _exit(0);
    }
    ::close(ready[1]);
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    {
        Window mine(Folder(), clock, 909);
        EXPECT_FALSE(mine.saved);
        EXPECT_TRUE(mine.prompts.shown.empty());
        mine.Enter("29");
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    // Now both are left over: the killed process's and this one's (its window ended without an
    // end of the verification). Each is offered in turn; the first taken is carried on.
    testing::ScriptedPrompts answers;
    answers.answers = {Answer::No, Answer::Yes};
    ProgressFile next(Folder(), answers, clock);
    const std::optional<VerificationInProgress> taken = next.OfferToResume();
    ASSERT_TRUE(taken);
    EXPECT_EQ(answers.shown.size(), 3u) << "question, where the refused one went, question";
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(Folder() / kUnfinishedFolderName)) {
        kept += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(kept, 1);
}

// A window killed in the middle of a save leaves its temporary file; the next window to take that
// place clears it away, and never one of another window's.
TEST_F(TwoWindows, TemporaryFilesLeftByAKilledWindowGoWithTheNextOneOnly) {
    Window live(Folder(), clock, 121);
    live.Enter("21");
    const fs::path others =
        Folder() / ("." + live.file.Path().filename().string() + ".99999-3.partial");
    std::ofstream(others) << "half of a save";
    fs::path left;
    {
        Window killed(Folder(), clock, 122);
        killed.Enter("22");
        left = Folder() / ("." + killed.file.Path().filename().string() + ".99998-7.partial");
        std::ofstream(left) << "half of a save";
        killed.file.Remove();
    }
    Window next(Folder(), clock, 123);
    next.Enter("23");
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(others)) << "the live window's place is its own";
}

// A file of the `unfinished` folder taken back by two windows at once goes to one of them.
TEST_F(TwoWindows, AVerificationTakenBackTwiceGoesToOneWindow) {
    {
        Window crashed(Folder(), clock, 111);
        crashed.Enter("31");
    }
    testing::ScriptedPrompts refusing;
    refusing.answers = {Answer::No};
    ProgressFile refused(Folder(), refusing, clock);
    ASSERT_FALSE(refused.OfferToResume());
    fs::path aside;
    for (const auto& entry : fs::directory_iterator(Folder() / kUnfinishedFolderName)) {
        aside = entry.path();
    }
    ASSERT_FALSE(aside.empty());

    testing::ScriptedPrompts first;
    testing::ScriptedPrompts second;
    ProgressFile one(Folder(), first, clock);
    ProgressFile two(Folder(), second, clock);
    const auto a = one.TakeBack(aside);
    const auto b = two.TakeBack(aside);
    EXPECT_TRUE(a.has_value());
    EXPECT_FALSE(b.has_value());
    ASSERT_EQ(second.shown.size(), 1u);
    EXPECT_NE(second.shown[0].text.find(aside.string()), std::string::npos);
    EXPECT_TRUE(second.shown[0].text.ends_with("Поверка начнется заново."));
    EXPECT_NE(one.Path(), two.Path());

    // And the file of a live window is never taken back into another.
    testing::ScriptedPrompts third;
    ProgressFile three(Folder(), third, clock);
    EXPECT_FALSE(three.TakeBack(one.Path()));
    ASSERT_EQ(third.shown.size(), 1u);
    EXPECT_EQ(third.shown[0].text, "Поверка из файла " + one.Path().string() +
                                       " уже открыта в другом окне программы. Начнется новая "
                                       "поверка.");
}

}  // namespace
}  // namespace tesmar
