#include "tesmar/protocol/verification_in_progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tesmar/core/wizard_navigation.h"
#include "tesmar/measure/tolerance_multiplier.h"
#include "tesmar/protocol/record_file.h"
#include "tests/support/fake_seams.h"
#include "tests/support/file_bytes.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

namespace fs = std::filesystem;

// A verification half done: entries typed, two signals measured, one recorder connected.
struct HalfDone {
    HalfDone() {
        record.kind = VerificationKind::Periodic;
        record.serialNumber = 1234;
        record.loggedIn = true;
        record.password = 0x04D2162E;
        record.portOpen = true;
        record.frequency[2].AddSample(50.02);
        record.frequency[2].AddSample(50.03);
        record.HarmonicAt(1, 2, 7).AddSample(0.5);
        record.EventLevel(20).AddSample(61.5);
        states.SetShown(SignalPage::Triangle);
        states.SetShown(SignalPage::Dips);
        states.SetState(2, SignalState::Passed);
        states.SetState(20, SignalState::Failed);
        steps.temperature = "23";
        steps.inspectionConfirmed = true;
        steps.insulationResistance = {"25", "30", "35", "40"};
        steps.instruments[0] = {"Калибратор <Ресурс>", "01.02.2026 №5", "1 год"};
    }

    std::string Text(int page = kDipsPage) const {
        return ProgressFileText(record, states, steps, page, started);
    }

    VerificationRecord record;
    SignalStateTable states;
    StepResults steps;
    LocalTime started{2026, 12, 15, 9, 5, 0};
};

TEST(VerificationInProgress, ReadsBackEveryResultStateEntryAndThePageReached) {
    const HalfDone done;
    const VerificationInProgress saved = ParseProgressFile(done.Text());
    EXPECT_EQ(saved.page, kDipsPage);
    EXPECT_EQ(saved.returnPageIndex, kNoReturnPage);
    EXPECT_EQ(saved.started, (LocalTime{2026, 12, 15, 9, 5, 0}));
    EXPECT_EQ(saved.signalStates, done.states);
    EXPECT_EQ(saved.record.kind, VerificationKind::Periodic);
    EXPECT_EQ(saved.record.serialNumber, 1234);
    EXPECT_EQ(saved.record.frequency[2].count, 2);
    EXPECT_EQ(saved.steps.instruments[0].name, "Калибратор <Ресурс>");
    // Everything the protocol reads comes back alike.
    EXPECT_EQ(RecordFileText(saved.record, saved.steps, saved.signalStates, saved.started),
              RecordFileText(done.record, done.steps, done.states, done.started));
    EXPECT_FALSE(saved.record.loggedIn) << "no login is kept";
    EXPECT_EQ(saved.record.password, 0u) << "the password never reaches the disk";
    EXPECT_EQ(done.Text().find("04D2162E"), std::string::npos);
}

TEST(VerificationInProgress, CarryingOnTakesResultsOverButNoConnection) {
    const HalfDone done;
    VerificationInProgress saved = ParseProgressFile(done.Text());
    saved.returnPageIndex = kInsulationPage + 1;
    VerificationRecord record;
    record.debug = true;
    SignalStateTable states;
    StepResults steps;
    SetToleranceMultiplier(kPrimaryToleranceMultiplier);
    CarryOn(saved, record, states, steps);
    EXPECT_EQ(ToleranceMultiplier(), kPeriodicToleranceMultiplier) << "the kind's tolerances";
    EXPECT_EQ(record.frequency[2].count, 2);
    EXPECT_EQ(record.returnPageIndex, kInsulationPage + 1);
    EXPECT_TRUE(record.debug) << "the command line of this start holds";
    EXPECT_FALSE(record.portOpen);
    EXPECT_FALSE(record.loggedIn);
    EXPECT_EQ(record.modbusAddress, -1);
    EXPECT_EQ(states, done.states);
    EXPECT_EQ(steps.temperature, "23");
}

TEST(VerificationInProgress, ResumesOnTheConnectionPageWhenThePageReachedLiesBeyondIt) {
    struct Case {
        int page;
        int returnPage;
        int resumed;
    };
    const Case cases[] = {
        {kIntroPage, kNoReturnPage, kIntroPage},
        {kInsulationPage, kNoReturnPage, kInsulationPage},
        {kConnectionPage, kNoReturnPage, kConnectionPage},
        {kClockPage, kNoReturnPage, kConnectionPage},
        {kStarPage, kNoReturnPage, kConnectionPage},
        {kCompletionPage, kNoReturnPage, kConnectionPage},
        // A failed manual check skipped the recorder: nothing to reconnect.
        {kInstrumentsPage, kClimatePage + 1, kInstrumentsPage},
        {kCompletionPage, kClimatePage + 1, kCompletionPage},
    };
    for (const Case& c : cases) {
        VerificationInProgress saved;
        saved.page = c.page;
        saved.returnPageIndex = c.returnPage;
        EXPECT_EQ(ResumePage(saved), c.resumed) << "page " << c.page;
    }
}

// The file's folder in a fresh data home, with scripted answers.
class ProgressFileTest : public ::testing::Test {
protected:
    fs::path Folder() const { return home.path() / "Kvirta" / "tesmar"; }
    void Put(const std::string& text) {
        fs::create_directories(Folder());
        std::ofstream(file.Path(), std::ios::binary) << text;
    }
    std::vector<fs::path> Unfinished() const {
        std::vector<fs::path> kept;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(Folder() / kUnfinishedFolderName, error)) {
            kept.push_back(entry.path());
        }
        return kept;
    }

    testing::TempFolder home;
    testing::ScriptedPrompts prompts;
    testing::FakeClock clock;
    ProgressFile file{Folder(), prompts, clock};
    HalfDone done;
};

TEST_F(ProgressFileTest, NoFileAsksNothing) {
    EXPECT_FALSE(file.OfferToResume());
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ProgressFileTest, YesCarriesOnWithTheRecorderAndTheTimeItBegan) {
    file.Save(done.record, done.states, done.steps, kStarPage, done.started);
    prompts.answers = {Answer::Yes};
    VerificationRecord record;
    SignalStateTable states;
    StepResults steps;
    LocalTime started = clock.Now();
    EXPECT_EQ(ResumeOrStartAfresh(file, record, states, steps, started), kConnectionPage);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text,
              "Обнаружена незавершенная поверка регистратора Зав.№01234, начатая 15.12.2026 в "
              "09:05. Продолжить ее?");
    EXPECT_EQ(prompts.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(record.frequency[2].count, 2);
    EXPECT_EQ(started, done.started);
    EXPECT_TRUE(fs::exists(file.Path())) << "kept until the verification ends";
}

TEST_F(ProgressFileTest, NoMovesTheFileAsideWholeAndStartsAfresh) {
    done.record.serialNumber = -1;
    file.Save(done.record, done.states, done.steps, kInsulationPage, done.started);
    const std::string text = testing::ReadBytes(file.Path());
    prompts.answers = {Answer::No};
    VerificationRecord record;
    SignalStateTable states;
    StepResults steps;
    LocalTime started = clock.Now();
    EXPECT_EQ(ResumeOrStartAfresh(file, record, states, steps, started), kIntroPage);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{
                                   "Обнаружена незавершенная поверка, начатая 15.12.2026 в 09:05. "
                                   "Продолжить ее?"});
    EXPECT_EQ(record.frequency[2].count, 0);
    EXPECT_FALSE(fs::exists(file.Path()));
    const auto kept = Unfinished();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(testing::ReadBytes(kept[0]), text) << "never deleted, never changed";
}

TEST_F(ProgressFileTest, AFileThatCannotBeReadIsNamedMovedAsideAndTheVerificationStartsAfresh) {
    const std::string whole = done.Text();
    std::string later = whole;
    later.replace(later.find("\"format\": 1"), 11, "\"format\": 2");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut off mid-write", whole.substr(0, whole.size() / 2)},
        {"empty", ""},
        {"damaged", std::string(whole).replace(40, 6, "\x01\xff\xfe<<>")},
        {"of a later version", later},
        {"a record with a wrong field", std::string(whole).replace(whole.find("\"23\""), 4, "23")},
    };
    int moved = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.shown.clear();
        Put(c.text);
        VerificationRecord record;
        SignalStateTable states;
        StepResults steps;
        LocalTime started = clock.Now();
        EXPECT_EQ(ResumeOrStartAfresh(file, record, states, steps, started), kIntroPage);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Warning);
        EXPECT_NE(prompts.shown[0].text.find(file.Path().string()), std::string::npos)
            << "names the file: " << prompts.shown[0].text;
        EXPECT_FALSE(fs::exists(file.Path()));
        const auto kept = Unfinished();
        ASSERT_EQ(kept.size(), static_cast<std::size_t>(++moved));
        EXPECT_NE(prompts.shown[0].text.find((Folder() / kUnfinishedFolderName).string()),
                  std::string::npos);
        // The next start finds nothing to ask about.
        prompts.shown.clear();
        EXPECT_FALSE(file.OfferToResume());
        EXPECT_TRUE(prompts.shown.empty());
    }
}

TEST_F(ProgressFileTest, SavesReplaceTheWholeFileAndLeaveNothingAside) {
    file.Save(done.record, done.states, done.steps, kStarPage, done.started);
    done.record.frequency[3].AddSample(50.0);
    file.Save(done.record, done.states, done.steps, kDipsPage, done.started);
    EXPECT_EQ(testing::ReadBytes(file.Path()), done.Text(kDipsPage));
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(Folder())) {
        files.push_back(entry.path().filename());
    }
    EXPECT_EQ(files, std::vector<fs::path>{kProgressFileName});
}

TEST(ProgressKeeper, AFolderThatCannotBeWrittenIsReportedOnceAndTheVerificationGoesOn) {
    testing::TempFolder home;
    // A plain file where the folder should be: nothing below it can be created, even by root.
    std::ofstream(home.path() / "Kvirta") << "not a folder";
    testing::ScriptedPrompts prompts;
    testing::FakeClock clock;
    ProgressFile file(home.path() / "Kvirta" / "tesmar", prompts, clock);
    const HalfDone done;
    ProgressKeeper keeper(file, done.record, done.states, done.steps, done.started);
    keeper.PageReached(kClimatePage);
    keeper.Save();
    keeper.PageReached(kInspectionPage);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text,
              "Не удалось сохранить ход поверки в папке " + file.Path().parent_path().string() +
                  ". Поверка продолжится, но при сбое введенные данные будут потеряны.");
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Warning);
}

TEST(ProgressKeeper, TheEndRemovesTheFileAndSavesNothingMore) {
    testing::TempFolder home;
    testing::ScriptedPrompts prompts;
    testing::FakeClock clock;
    ProgressFile file(home.path() / "tesmar", prompts, clock);
    HalfDone done;
    ProgressKeeper keeper(file, done.record, done.states, done.steps, done.started);
    keeper.PageReached(kTrianglePage);
    ASSERT_EQ(ParseProgressFile(testing::ReadBytes(file.Path())).page, kTrianglePage);
    done.record.frequency[0].AddSample(50.0);
    keeper.Save();
    EXPECT_EQ(ParseProgressFile(testing::ReadBytes(file.Path())).record.frequency[0].count, 1);
    keeper.End();
    EXPECT_FALSE(fs::exists(file.Path()));
    keeper.Save();
    EXPECT_FALSE(fs::exists(file.Path()));
    EXPECT_TRUE(prompts.shown.empty());
}

}  // namespace
}  // namespace tesmar
