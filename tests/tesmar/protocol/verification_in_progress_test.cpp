/*
 * Checks how a half-done verification is kept on disk, read back, offered again and moved aside.
 * ProgressFileText and ParseProgressFile turn the live state into text and back. ProgressFile
 * looks after the file in its folder and talks to the operator through prompts. ProgressKeeper
 * watches the live record, states and steps and saves them, directly or through a SaveLane, until
 * the verification ends or is closed. Temporary folders, scripted prompts and a fake clock let the
 * tests compare whole messages, paths and moments.
 */
#include "tesmar/protocol/verification_in_progress.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tesmar/core/wizard_navigation.h"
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
        // Login, password and open port are set only so that the tests can see them left behind;
        // with the values of a new record their loss would not show.
        record.loggedIn = true;
        record.password = 0x04D2162E;
        record.portOpen = true;
        record.frequency[2].AddSample(50.02);
        record.frequency[2].AddSample(50.03);
        record.HarmonicAt(1, 2, 7).AddSample(0.5);
        record.EventLevel(20).AddSample(61.5);
        // Pages are marked as shown along with the states, because a state counts only on a shown
        // page.
        states.SetShown(SignalPage::Triangle);
        states.SetShown(SignalPage::Dips);
        states.SetState(2, SignalState::Passed);
        states.SetState(20, SignalState::Failed);
        steps.temperature = "23";
        steps.inspectionConfirmed = true;
        steps.insulationResistance = {"25", "30", "35", "40"};
        // Angle brackets, Cyrillic letters and the number sign must all survive the trip through
        // the file.
        steps.instruments[0] = {"Калибратор <Ресурс>", "01.02.2026 №5", "1 год"};
    }

    // The text expected on disk for the present state. It is made anew on each call, so a change
    // to the members shows in the next one.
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

// Connection state must not come from the file: the port has to be opened and the login made again
// on this start, whatever the saved verification had reached.
TEST(VerificationInProgress, CarryingOnTakesResultsOverButNoConnection) {
    const HalfDone done;
    VerificationInProgress saved = ParseProgressFile(done.Text());
    // Set by hand, as the half-done verification has no return page. It must reach the new record,
    // since it decides later navigation.
    saved.returnPageIndex = kInsulationPage + 1;
    VerificationRecord record;
    // Set before CarryOn, to show that the call fills an existing record without resetting what
    // belongs to this start.
    record.debug = true;
    SignalStateTable states;
    StepResults steps;
    CarryOn(saved, record, states, steps);
    EXPECT_EQ(record.kind, VerificationKind::Periodic) << "the kind, and with it its tolerances";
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
    // Pages up to the connection page reopen as they are, and later ones fall back to it, because
    // they need a connected recorder. A return page lifts that rule, and the page reached is then
    // opened directly.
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
    // The fixture does not create this folder, so a test that saves first relies on ProgressFile
    // to make it.
    fs::path Folder() const { return home.path() / "Kvirta" / "tesmar"; }
    // Writes the bytes as given, past ProgressFile, so that damaged text can be planted. The
    // folder is made first because an ofstream does not create folders.
    void Put(const std::string& text) {
        fs::create_directories(Folder());
        std::ofstream(file.Path(), std::ios::binary) << text;
    }
    std::vector<fs::path> Unfinished() const {
        std::vector<fs::path> kept;
        std::error_code error;
        // With the error code passed in, a folder that does not exist gives an empty loop instead
        // of an exception, so "nothing was moved aside" reads as an empty list.
        for (const auto& entry : fs::directory_iterator(Folder() / kUnfinishedFolderName, error)) {
            kept.push_back(entry.path());
        }
        return kept;
    }

    testing::TempFolder home;
    testing::ScriptedPrompts prompts;
    testing::FakeClock clock;
    // Declared after home, prompts and clock, because its initializer uses all three. Members are
    // destroyed in reverse, so it also goes before the temporary folder does.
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
    // Begins as the time of this start. A Yes must replace it with the saved moment, which is
    // checked below.
    LocalTime started = clock.Now();
    EXPECT_EQ(ResumeOrStartAfresh(file, record, states, steps, started), kConnectionPage);
    ASSERT_EQ(prompts.shown.size(), 1u);
    // The serial number is padded to five digits, 1234 becoming 01234, and the date is written day
    // first.
    EXPECT_EQ(prompts.shown[0].text,
              "Обнаружена незавершенная поверка регистратора Зав.№01234, начатая 15.12.2026 в "
              "09:05. Продолжить ее?");
    EXPECT_EQ(prompts.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(record.frequency[2].count, 2);
    EXPECT_EQ(started, done.started);
    EXPECT_TRUE(fs::exists(file.Path())) << "kept until the verification ends";
}

TEST_F(ProgressFileTest, NoMovesTheFileAsideWholeAndStartsAfresh) {
    // With -1 for the serial number the question leaves the recorder out and names only the moment
    // of the start.
    done.record.serialNumber = -1;
    file.Save(done.record, done.states, done.steps, kInsulationPage, done.started);
    // Read before the move, so the file found aside can be compared byte by byte.
    const std::string text = testing::ReadBytes(file.Path());
    prompts.answers = {Answer::No};
    VerificationRecord record;
    SignalStateTable states;
    StepResults steps;
    LocalTime started = clock.Now();
    EXPECT_EQ(ResumeOrStartAfresh(file, record, states, steps, started), kIntroPage);
    EXPECT_EQ(record.frequency[2].count, 0);
    EXPECT_FALSE(fs::exists(file.Path()));
    const auto kept = Unfinished();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(testing::ReadBytes(kept[0]), text) << "never deleted, never changed";
    // The operator is told where it went and how to take it back.
    EXPECT_EQ(
        prompts.Texts(),
        (std::vector<std::string>{
            "Обнаружена незавершенная поверка, начатая 15.12.2026 в 09:05. Продолжить ее?",
            "Незавершенная поверка перенесена в файл\n" + kept[0].string() +
                "\nЕе можно продолжить позже, запустив программу командой\ntesmar --resume \"" +
                kept[0].string() + "\""}));
    EXPECT_EQ(prompts.shown[1].icon, MessageIcon::Information);

    // The command takes it back, whole, out of the folder, into the next window.
    testing::ScriptedPrompts later;
    // A second ProgressFile on the same folder, while the fixture's own still exists. Its file is
    // therefore found through window.Path() and not through an assumed name.
    ProgressFile window(Folder(), later, clock);
    const std::optional<VerificationInProgress> back = window.TakeBack(kept[0]);
    ASSERT_TRUE(back.has_value());
    // The operator asked for this file on the command line, so no question is put again.
    EXPECT_TRUE(later.shown.empty());
    EXPECT_EQ(back->page, kInsulationPage);
    EXPECT_EQ(RecordFileText(back->record, back->steps, back->signalStates, back->started),
              RecordFileText(done.record, done.steps, done.states, done.started));
    // Taking back is a move, not a copy: the same verification must not be left in two places.
    EXPECT_TRUE(Unfinished().empty());
    EXPECT_EQ(testing::ReadBytes(window.Path()), text);
}

// "Нет" when the folder for unfinished verifications cannot be made: the verification stays where
// it was, the operator hears so, the new verification goes into a file of its own, and the next
// start offers the old one again.
TEST_F(ProgressFileTest, NoWithAnUnwritableUnfinishedFolderLeavesTheFileAndSaysSo) {
    fs::path old;
    {
        // The block ends without Remove, so the file stays behind as it would after a crash.
        ProgressFile crashed(Folder(), prompts, clock);
        crashed.Save(done.record, done.states, done.steps, kInsulationPage, done.started);
        old = crashed.Path();
    }
    const std::string text = testing::ReadBytes(old);
    // A plain file under the folder's name makes the move fail with ENOTDIR, which is 20 on Linux;
    // the message below quotes that number.
    std::ofstream(Folder() / kUnfinishedFolderName) << "a file in the folder's place";
    {
        testing::ScriptedPrompts answers;
        answers.answers = {Answer::No};
        ProgressFile window(Folder(), answers, clock);
        // The No still holds although the move failed: nothing is handed back to carry on.
        EXPECT_FALSE(window.OfferToResume());
        ASSERT_EQ(answers.shown.size(), 2u);
        EXPECT_EQ(answers.shown[1].text,
                  "Не удалось перенести незавершенную поверку из файла " + old.string() +
                      " в папку " + (Folder() / kUnfinishedFolderName).string() +
                      ": на месте папки находится файл (errno 20).\nФайл оставлен на месте, и "
                      "поверка будет снова предложена при следующем запуске программы.");
        EXPECT_EQ(answers.shown[1].icon, MessageIcon::Warning);
        VerificationRecord fresh;
        // The old file still occupies its path, so this save has to pick another one and still
        // succeed.
        EXPECT_TRUE(window.Save(fresh, {}, {}, kClimatePage, clock.Now()));
        EXPECT_NE(window.Path(), old);
        EXPECT_EQ(testing::ReadBytes(old), text) << "the old verification is not written over";
    }
    testing::ScriptedPrompts next;
    next.answers = {Answer::Yes};
    ProgressFile window(Folder(), next, clock);
    const auto again = window.OfferToResume();
    ASSERT_TRUE(again.has_value());
    // The page tells the two verifications apart: kInsulationPage belongs to the old one,
    // kClimatePage to the one begun after the No.
    EXPECT_EQ(again->page, kInsulationPage);
}

// However the text is broken, the outcome must be the same: one warning that names the file and
// the folder, the file moved aside, and a start from the intro page. No answer is scripted, since
// nothing readable is there to ask about.
TEST_F(ProgressFileTest, AFileThatCannotBeReadIsNamedMovedAsideAndTheVerificationStartsAfresh) {
    const std::string whole = done.Text();
    std::string later = whole;
    // Relies on the exact spelling that ProgressFileText gives the field, one space after the
    // colon. Raising the number by one makes the file look written by a later version.
    const std::string format = "\"format\": " + std::to_string(kProgressFileFormat);
    later.replace(later.find(format), format.size(),
                  "\"format\": " + std::to_string(kProgressFileFormat + 1));
    // A million levels deep inside the record: nothing may walk it with the stack.
    std::string deep = whole;
    deep.insert(deep.find("\"kind\""),
                "\"deep\": " + std::string(1'000'000, '[') + std::string(1'000'000, ']') + ",\n");
    // The edits count characters of the written text. For the page, 8 skips the key, its colon and
    // the space, and 2 covers the number. Taking the quotes off "23" turns a text field into a
    // number. 1e400 is valid JSON, but beyond the largest double of about 1.8e308, so it tests the
    // conversion and not the syntax.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut off mid-write", whole.substr(0, whole.size() / 2)},
        {"empty", ""},
        {"damaged", std::string(whole).replace(40, 6, "\x01\xff\xfe<<>")},
        {"of a later version", later},
        {"a record with a wrong field", std::string(whole).replace(whole.find("\"23\""), 4, "23")},
        {"a number beyond a double as the page",
         std::string(whole).replace(whole.find("\"page\": ") + 8, 2, "1e400")},
        {"a number beyond a double in the record",
         std::string(whole).replace(whole.find("50.02"), 5, "1e400")},
        {"a number beyond a double in a field of its own",
         std::string(whole).insert(whole.find("\"record\""), "\"x\": -1e400,\n")},
        {"nested a million levels deep inside the record", deep},
        {"nested a million levels deep as a whole",
         std::string(1'000'000, '{') + std::string(1'000'000, '}')},
    };
    // Files moved aside stay there from case to case. The exact count shows that none of them
    // replaced an earlier one, even when the cases follow at once.
    int moved = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared so that the count of one below speaks of this case alone.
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
        // Asked again on the same object: after the move there must be neither a question nor a
        // second warning.
        EXPECT_FALSE(file.OfferToResume());
        EXPECT_TRUE(prompts.shown.empty());
    }
}

// Not a file at all where the file should be: it is moved aside with the same message, and the
// start neither crashes nor waits.
TEST_F(ProgressFileTest, SomethingOtherThanAFileInItsPlaceIsMovedAsideToo) {
    // Each kind needs its own care. The folder has content, so it has to be moved as a whole.
    // Opening a pipe for reading waits until a writer comes, so a plain open would hang the start.
    // A link to nowhere counts as absent when its target is asked for, though the name itself is
    // taken.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"a folder",
         [](const fs::path& at) {
             fs::create_directories(at / "inside");
             std::ofstream(at / "inside" / "x.json") << "{}";
         }},
        {"a pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a link to nowhere", [](const fs::path& at) { fs::create_symlink("/nonexistent/x", at); }},
    };
    // The makers put their objects straight into this folder, so it must exist first.
    fs::create_directories(Folder());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.shown.clear();
        c.make(file.Path());
        VerificationRecord record;
        SignalStateTable states;
        StepResults steps;
        LocalTime started = clock.Now();
        EXPECT_EQ(ResumeOrStartAfresh(file, record, states, steps, started), kIntroPage);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_TRUE(prompts.shown[0].text.starts_with(
            "Не удалось прочитать файл незавершенной поверки " + file.Path().string() +
            ". Файл перемещен в " + (Folder() / kUnfinishedFolderName).string()))
            << prompts.shown[0].text;
        // symlink_status looks at the name itself. fs::exists on the path alone would follow the
        // broken link and report it gone even if it were still there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(file.Path())));
        // The verification that starts now is kept as ever.
        EXPECT_TRUE(file.Save(record, states, steps, kClimatePage, started));
        // Clears the place again, so that the next case can put its own object there.
        file.Remove();
    }
}

TEST_F(ProgressFileTest, SavesReplaceTheWholeFileAndLeaveNothingAside) {
    file.Save(done.record, done.states, done.steps, kStarPage, done.started);
    // Makes the second text differ from the first, so that a save which did not replace the file
    // would show.
    done.record.frequency[3].AddSample(50.0);
    file.Save(done.record, done.states, done.steps, kDipsPage, done.started);
    EXPECT_EQ(testing::ReadBytes(file.Path()), done.Text(kDipsPage));
    std::set<fs::path> files;
    for (const auto& entry : fs::directory_iterator(Folder())) {
        files.insert(entry.path().filename());
    }
    // The names must match as a whole set, so a temporary file left over from a save would fail
    // the test. The lock file is expected to stay.
    EXPECT_EQ(files, (std::set<fs::path>{kProgressFileName, "verification-in-progress.lock"}));
}

// A progress file whose folder cannot be made: a plain file stands where the folder should be,
// so nothing below it can be created, even by root.
struct UnwritableFolder {
    // Runs after the members are built, so ProgressFile must not make its folder on construction:
    // this stream would then find a folder where it wants to put a file.
    UnwritableFolder() { std::ofstream(home.path() / "Kvirta") << "not a folder"; }

    // What the operator is told of a save that failed there.
    std::string SaveFailedText() const {
        return "Не удалось сохранить ход поверки в папке " + file.Path().parent_path().string() +
               ". Поверка продолжится, но при сбое введенные данные будут потеряны.";
    }

    testing::TempFolder home;
    testing::ScriptedPrompts prompts;
    testing::FakeClock clock;
    ProgressFile file{home.path() / "Kvirta" / "tesmar", prompts, clock};
};

TEST(ProgressKeeper, AFolderThatCannotBeWrittenIsReportedOnceAndTheVerificationGoesOn) {
    UnwritableFolder folder;
    // Binds the four members by reference in the order of their declaration. A member added to
    // UnwritableFolder or moved within it has to be followed here.
    auto& [home, prompts, clock, file] = folder;
    const HalfDone done;
    ProgressKeeper keeper(file, done.record, done.states, done.steps, done.started);
    // All three calls try to save and fail, yet only the first failure may reach the operator;
    // otherwise a message would come up at every further change.
    keeper.PageReached(kClimatePage);
    keeper.Save();
    keeper.PageReached(kInspectionPage);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, folder.SaveFailedText());
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Warning);
}

TEST(ProgressKeeper, TheEndRemovesTheFileAndSavesNothingMore) {
    testing::TempFolder home;
    testing::ScriptedPrompts prompts;
    testing::FakeClock clock;
    ProgressFile file(home.path() / "tesmar", prompts, clock);
    HalfDone done;
    // The keeper goes on looking at these objects and takes no copy at this point: the sample
    // added below must appear in the next save. They must outlive it.
    ProgressKeeper keeper(file, done.record, done.states, done.steps, done.started);
    keeper.PageReached(kTrianglePage);
    // Reaching a page saves by itself, with no call of Save.
    ASSERT_EQ(ParseProgressFile(testing::ReadBytes(file.Path())).page, kTrianglePage);
    done.record.frequency[0].AddSample(50.0);
    keeper.Save();
    EXPECT_EQ(ParseProgressFile(testing::ReadBytes(file.Path())).record.frequency[0].count, 1);
    keeper.End();
    EXPECT_FALSE(fs::exists(file.Path()));
    // After End a late save must do nothing, or the next start would offer a verification that is
    // already finished.
    keeper.Save();
    EXPECT_FALSE(fs::exists(file.Path()));
    EXPECT_TRUE(prompts.shown.empty());
}

// A verification carried on is kept from the page it opens on, with the line it was connected
// through, never from the first page at the first change.
TEST(ProgressKeeper, ACarriedOnVerificationKeepsItsPageAndLine) {
    testing::TempFolder home;
    testing::ScriptedPrompts prompts;
    testing::FakeClock clock;
    const fs::path folder = home.path() / "tesmar";
    const HalfDone done;
    const LineInUse line{"/dev/ttyUSB1", "19200", "7"};
    {
        // The block ends without End or CloseUnfinished, so the file stays as after a crash.
        ProgressFile file(folder, prompts, clock);
        ProgressKeeper keeper(file, done.record, done.states, done.steps, done.started);
        keeper.PageReached(kInstrumentsPage);
        keeper.ConnectedThrough(line);
        keeper.Save();
    }
    // The second round reads what the first one wrote. The page goes from kInstrumentsPage to
    // kConnectionPage and must then stay there, and the line and the start time must not get lost
    // on the way.
    for (int start = 0; start < 2; ++start) {
        ProgressFile file(folder, prompts, clock);
        VerificationRecord record;
        SignalStateTable states;
        StepResults steps;
        const ProgressMarks marks =
            StartOrCarryOn(file, std::nullopt, record, states, steps, clock.Now());
        EXPECT_EQ(marks.page, kConnectionPage);
        EXPECT_EQ(marks.line, line);
        // Takes the marks and not just a start time. They bring the page and the line, so that a
        // save made before any PageReached already writes the right ones.
        ProgressKeeper keeper(file, record, states, steps, marks);
        EXPECT_EQ(keeper.Line(), line);
        keeper.Save();  // the first keystroke after the start
        const VerificationInProgress kept = ParseProgressFile(testing::ReadBytes(file.Path()));
        EXPECT_EQ(kept.page, kConnectionPage) << "start " << start;
        EXPECT_EQ(kept.line, line);
        EXPECT_EQ(kept.started, done.started);
    }
}

// Finish fixes its moment on disk before it writes anything: finished again after a crash, the
// same record takes the same moment; a record changed since takes a moment of its own.
TEST(ProgressKeeper, FinishKeepsItsMomentForTheSameRecord) {
    testing::TempFolder home;
    testing::ScriptedPrompts prompts;
    testing::FakeClock clock;
    const fs::path folder = home.path() / "tesmar";
    const HalfDone done;
    const LocalTime first{2026, 12, 15, 9, 5, 30};
    {
        ProgressFile file(folder, prompts, clock);
        ProgressKeeper keeper(file, done.record, done.states, done.steps, done.started);
        keeper.PageReached(kCompletionPage);
        // The moment is returned and is on disk by the time the call ends, which is what lets a
        // later start find it again.
        EXPECT_EQ(keeper.FinishingMoment(first), first);
        EXPECT_EQ(ParseProgressFile(testing::ReadBytes(file.Path())).finishing, first);
        // Killed here.
    }
    const LocalTime later{2026, 12, 15, 11, 40, 0};
    ProgressFile file(folder, prompts, clock);
    VerificationRecord record;
    SignalStateTable states;
    StepResults steps;
    // The clock has moved on by more than two hours, so the stored moment and the present one
    // cannot be confused below.
    const ProgressMarks marks = StartOrCarryOn(file, std::nullopt, record, states, steps, later);
    // A stored finishing moment opens the completion page directly, where ResumePage without one
    // goes back to the connection page.
    EXPECT_EQ(marks.page, kCompletionPage) << "no recorder is needed to finish";
    ProgressKeeper keeper(file, record, states, steps, marks);
    // Saving an unchanged record must keep the stored moment; only a change of content drops it.
    keeper.Save();
    EXPECT_EQ(keeper.FinishingMoment(later), first);
    EXPECT_EQ(keeper.FinishingMoment(later), first);

    // The record is now a different one, so the next save clears the stored moment, and
    // FinishingMoment takes the time it is given.
    steps.temperature = "24";
    keeper.Save();
    EXPECT_FALSE(ParseProgressFile(testing::ReadBytes(file.Path())).finishing);
    EXPECT_EQ(keeper.FinishingMoment(later), later);
}

// A confirmed close keeps the verification in `unfinished` and says where and how to take it
// back; a close before anything was kept says nothing and leaves nothing.
TEST(ProgressKeeper, ACloseKeepsTheVerificationAsideAndSaysWhere) {
    // The runs differ only in whether a page was reached, and with it whether anything was saved
    // before the close.
    for (const bool entered : {true, false}) {
        SCOPED_TRACE(entered ? "entered" : "nothing entered");
        testing::TempFolder home;
        testing::ScriptedPrompts prompts;
        testing::FakeClock clock;
        const fs::path folder = home.path() / "tesmar";
        HalfDone done;
        ProgressFile file(folder, prompts, clock);
        ASSERT_FALSE(file.OfferToResume());
        ProgressKeeper keeper(file, done.record, done.states, done.steps, done.started);
        if (entered) {
            keeper.PageReached(kClimatePage);
        }
        // No save follows this change, so the text can reach the file only if the close writes the
        // present state itself.
        done.steps.temperature = "25";  // typed, not yet saved
        keeper.CloseUnfinished();
        EXPECT_FALSE(fs::exists(file.Path()));
        const fs::path unfinished = folder / kUnfinishedFolderName;
        // Without an earlier save even the typed temperature is not enough: the close makes no
        // file, no folder and no message.
        if (!entered) {
            EXPECT_TRUE(prompts.shown.empty());
            EXPECT_FALSE(fs::exists(unfinished));
            continue;
        }
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(unfinished)) {
            kept.push_back(entry.path());
        }
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(ParseProgressFile(testing::ReadBytes(kept[0])).steps.temperature, "25");
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text,
                  "Поверка не завершена. Введенные данные сохранены в файле\n" + kept[0].string() +
                      "\nЕе можно продолжить позже, запустив программу командой\ntesmar --resume "
                      "\"" +
                      kept[0].string() + "\"");
        // The verification now lives in the unfinished folder. A save after the close would put a
        // second copy back in the usual place.
        keeper.Save();
        EXPECT_FALSE(fs::exists(file.Path())) << "nothing is saved after the close";
    }
}

// A lane that writes only when the test says so, as a busy work thread would; its "written"s
// come at once after each write, as on the window's thread.
class LaterSaves final : public SaveLane {
public:
    // Only puts the pair in the queue. Nothing is written until RunAll or Drain is called.
    void Post(std::function<bool()> write, std::function<void(bool written)> written) override {
        waiting.emplace_back(std::move(write), std::move(written));
    }
    // Runs the waiting saves on the caller's thread, so the queue is empty when it returns.
    void Drain() override { RunAll(); }
    void RunAll() {
        // First in, first out, so the newest state is written last. A pair leaves the queue before
        // it runs, so a callback that drains the lane again cannot run it twice, and a save posted
        // by a callback is still picked up.
        while (!waiting.empty()) {
            auto [write, written] = std::move(waiting.front());
            waiting.erase(waiting.begin());
            written(write());
        }
    }
    // Open to the tests, which count the waiting saves and run the two halves of one separately.
    std::vector<std::pair<std::function<bool()>, std::function<void(bool)>>> waiting;
};

// Through a lane, each save writes the verification as it was when saved, once the lane gets to
// it; a close writes every save still waiting first, then the last state itself, and nothing
// lands after the verification has gone aside.
TEST(ProgressKeeper, ThroughALaneEachSaveWritesItsCopyAndACloseLosesNone) {
    testing::TempFolder home;
    testing::ScriptedPrompts prompts;
    testing::FakeClock clock;
    const fs::path folder = home.path() / "tesmar";
    HalfDone done;
    ProgressFile file(folder, prompts, clock);
    ProgressKeeper keeper(file, done.record, done.states, done.steps, done.started);
    LaterSaves lane;
    // Set before the first save, so that none of them goes straight to the disk.
    keeper.SaveThrough(&lane);
    keeper.PageReached(kTrianglePage);
    done.record.frequency[0].AddSample(50.0);
    keeper.Save();
    // Taken now, with one sample in the record. This is the text that the waiting save must
    // produce later, whatever happens to the record in between.
    const std::string saved = ProgressFileText(done.record, done.states, done.steps,
                                               ProgressMarks{kTrianglePage, done.started});
    done.record.frequency[0].AddSample(50.1);  // after the save: not in its copy
    EXPECT_FALSE(fs::exists(folder / kProgressFileName)) << "written before the lane ran";
    // One save from PageReached and one from Save: the keeper posts both and does not merge them.
    ASSERT_EQ(lane.waiting.size(), 2u);
    lane.RunAll();
    EXPECT_EQ(testing::ReadBytes(folder / kProgressFileName), saved);

    // Leaves one more save in the queue, so that the close has something to drain.
    keeper.PageReached(kStarPage);
    done.steps.temperature = "26";  // typed, not yet saved
    keeper.CloseUnfinished();
    EXPECT_TRUE(lane.waiting.empty());
    EXPECT_FALSE(fs::exists(folder / kProgressFileName));
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(folder / kUnfinishedFolderName)) {
        kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    const VerificationInProgress aside = ParseProgressFile(testing::ReadBytes(kept[0]));
    EXPECT_EQ(aside.page, kStarPage);
    EXPECT_EQ(aside.record.frequency[0].count, 2);
    // The waiting copy was taken before this text was typed, so only the close's own write, made
    // after the queue is empty, can have brought it.
    EXPECT_EQ(aside.steps.temperature, "26");
}

// Through a lane, a save that fails says nothing while it writes (that may be away from the
// window): the operator is told once, when its "written" comes; Finish's moment, saved where
// Finish's work runs, leaves its failure for the window's thread to tell.
TEST(ProgressKeeper, ThroughALaneAFailedSaveIsToldOnceAfterItsWrite) {
    // The two runs take the two ways in which a failure reaches the operator: as text fetched from
    // SaveFailedText, or as a prompt shown by the "written" callback.
    for (const bool finishing : {false, true}) {
        SCOPED_TRACE(finishing ? "Finish's moment" : "a save");
        UnwritableFolder folder;
        auto& [home, prompts, clock, file] = folder;
        const HalfDone done;
        ProgressKeeper keeper(file, done.record, done.states, done.steps, done.started);
        LaterSaves lane;
        keeper.SaveThrough(&lane);
        const std::string text = folder.SaveFailedText();
        if (finishing) {
            // The moment is returned although it could not be saved, so a failed save does not
            // hold up Finish.
            EXPECT_EQ(keeper.FinishingMoment(clock.now), clock.now);
            EXPECT_TRUE(prompts.shown.empty()) << "told where Finish's work runs";
            // Hands the text out once and is empty afterwards, so asking twice cannot tell the
            // operator twice.
            EXPECT_EQ(keeper.SaveFailedText(), text);
            EXPECT_FALSE(keeper.SaveFailedText().has_value());
            // This save fails as well, but the failure has already been handed out, so its
            // callback must stay silent.
            keeper.Save();
            lane.RunAll();
            EXPECT_TRUE(prompts.shown.empty()) << "told twice";
            continue;
        }
        EXPECT_FALSE(keeper.SaveFailedText().has_value());
        keeper.PageReached(kClimatePage);
        keeper.Save();
        ASSERT_EQ(lane.waiting.size(), 2u);
        // Runs only the write half. It reports the failure through its result and shows nothing
        // itself.
        ASSERT_TRUE(lane.waiting.front().first() == false);
        EXPECT_TRUE(prompts.shown.empty()) << "told inside the write";
        // The second half of the same save, given the result by hand; this is where the prompt
        // comes from.
        lane.waiting.front().second(false);
        // The pair was run by hand and not through RunAll, so it has to leave the queue here or it
        // would run again.
        lane.waiting.erase(lane.waiting.begin());
        lane.RunAll();
        // The second save failed too, yet the count stays at one.
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, text);
        EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Warning);
    }
}

// --resume with a file that cannot be read, or that is no verification: the operator's file is
// left where it is, and a verification of its own starts.
TEST(ProgressFileTakeBack, AFileThatCannotBeTakenBackIsNamedAndLeftAlone) {
    testing::TempFolder home;
    testing::ScriptedPrompts prompts;
    testing::FakeClock clock;
    const fs::path mine = home.path() / "copy.json";
    // Correct JSON syntax, but the number does not fit a double, so the file opens and is then
    // refused for its content. The missing file below fails one step earlier.
    std::ofstream(mine) << "{\"format\": 1e400}";
    ProgressFile file(home.path() / "tesmar", prompts, clock);
    EXPECT_FALSE(file.TakeBack(mine));
    EXPECT_FALSE(file.TakeBack(home.path() / "missing.json"));
    ASSERT_EQ(prompts.shown.size(), 2u);
    // Only the beginning and the end of the message are fixed. The reason between the brackets
    // depends on what went wrong.
    EXPECT_TRUE(prompts.shown[0].text.starts_with(
        "Не удалось прочитать файл незавершенной поверки " + mine.string() + " ("));
    EXPECT_TRUE(prompts.shown[0].text.ends_with("). Поверка начнется заново."));
    EXPECT_NE(prompts.shown[1].text.find("файл или папка не найдены"), std::string::npos)
        << prompts.shown[1].text;
    // Unlike a broken file in ProgressFile's own folder, one named by the operator is neither
    // moved aside nor changed.
    EXPECT_EQ(testing::ReadBytes(mine), "{\"format\": 1e400}");
}

}  // namespace
}  // namespace tesmar
