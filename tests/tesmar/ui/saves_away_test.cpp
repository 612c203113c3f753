// The verification in progress and the interim protocol are saved on the work thread, from a copy
// taken at the change, while the window's thread goes on: the saves land in the order made, a
// close loses none of them, and a save that fails is told to the operator on the window's thread.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tesmar/core/close_query.h"
#include "tesmar/link/serial_ports.h"
#include "tesmar/protocol/protocol_file.h"
#include "tesmar/ui/adapters/work_thread.h"
#include "tesmar/ui/pages/completion_page.h"
#include "tesmar/ui/pages/inspection_page.h"
#include "tesmar/ui/pages/intro_page.h"
#include "tesmar/ui/pages/measurement_page.h"
#include "tesmar/ui/widgets/signal_list.h"
#include "tesmar/ui/work_thread_saves.h"
#include "tests/support/file_bytes.h"
#include "tests/support/measured_readings.h"
#include "tests/tesmar/ui/completion_walk.h"
#include "tests/tesmar/ui/sheet_harness.h"
#include "tests/tesmar/ui/thread_gate.h"

namespace tesmar {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ThreadGate;

// The program's lane, watched: each save notes its thread and the file as it left it, and, when
// a gate is set, waits there first. Waiting for the saves (the close, the sheet's end) opens the
// gate, so that what was held lands then. What it notes is read only after Drain().
class WatchedSaves final : public SaveLane {
public:
    explicit WatchedSaves(WorkThread& work) : lane_(work) {}

    void Post(std::function<bool()> write, std::function<void(bool written)> written) override {
        lane_.Post(
            [this, write = std::move(write)] {
                if (gate && !gate->Pass()) {
                    ADD_FAILURE() << "the save's gate was never opened";
                }
                threads.insert(std::this_thread::get_id());
                const bool done = write();
                std::error_code error;
                texts.push_back(fs::exists(file, error) ? ReadBytes(file) : std::string());
                return done;
            },
            std::move(written));
    }
    void Drain() override {
        if (gate) {
            gate->Open();
        }
        lane_.Drain();
    }

    fs::path file;  // the kept file, as each save leaves it
    ThreadGate* gate = nullptr;
    std::set<std::thread::id> threads;
    std::vector<std::string> texts;

private:
    WorkThreadSaves lane_;
};

// Notes the thread of every message; the answers are the scripted ones.
class MessageThreadPrompts final : public OperatorPrompts {
public:
    Answer Message(const std::string& text, MessageIcon icon, MessageButtons buttons,
                   const std::string& caption) override {
        threads.insert(std::this_thread::get_id());
        return scripted.Message(text, icon, buttons, caption);
    }
    std::optional<std::uint32_t> Password() override { return scripted.Password(); }
    std::int32_t SerialNumber() override { return scripted.SerialNumber(); }
    void SetWaitCursor(bool on) override { scripted.SetWaitCursor(on); }

    testing::ScriptedPrompts scripted;
    std::set<std::thread::id> threads;
};

constexpr const char* kSavesLine = "/tmp/recorder-line-of-the-saves-test";
constexpr std::uint32_t kSavesPassword = 0x04D2162E;

// A wizard whose verification is kept on disk as the program keeps it: saved and its interim
// protocol written on the work thread. The work thread goes last: the sheet, which hands it
// work, goes first and waits for that work.
class SavesAway : public ::testing::Test {
protected:
    SavesAway() {
        qputenv(kExtraPortsVariable, kSavesLine);
        h.profile.values = {{"BitRate", "9600"}, {"ComPort", kSavesLine}, {"ModbusAddress", "1"}};
        h.clock.timerSpeedUp = 1000;
        noting.scripted.passwords = {kSavesPassword};
        h.context.work = &work;
        h.KeepProgress();
        h.progress->SaveThrough(&saves);
        saves.file = KeptFile();
    }

    fs::path KeptFile() const { return h.DataFolder() / kProgressFileName; }
    fs::path Interim() const {
        return ProtocolFolder(h.folder.path().toStdString()) / InterimProtocolFileName();
    }
    // Every save and its "done" handed over so far: a job posted now is done after them all.
    bool AllDelivered() {
        bool delivered = false;
        work.Post([] {}, [&](std::exception_ptr) { delivered = true; });
        return QTest::qWaitFor([&] { return delivered; }, 60'000);
    }

    // First: what the sheet and the saves use goes after them.
    MessageThreadPrompts noting;
    ThreadGate gate;  // the saves may wait there until the sheet has gone
    WorkThread work;
    WatchedSaves saves{work};
    testing::SheetHarness h{nullptr, &noting};
};

TEST_F(SavesAway, ARunsSaveAndInterimProtocolAreWrittenAwayWhileTheWindowGoesOn) {
    saves.gate = &gate;
    ASSERT_TRUE(h.sheet->Open());
    h.Current<CIntroPage>()->KindList()->setCurrentIndex(1);
    h.sheet->NextButton()->click();
    h.sheet->NextButton()->click();
    h.Current<CPage2>()->YesButton()->click();
    ASSERT_TRUE(h.NextUntil(kTrianglePage));
    auto* page = h.Current<MeasurementPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Reached(); }, 60'000))
        << "the pages' saves went to the work thread";

    // The whole run goes on the window's thread while every save waits on the work thread.
    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    ticking.start(0);
    testing::ServeNominalReadings(h.recorder, 0);
    page->List()->setCurrentRow(0);
    page->StartButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->Progress() == nullptr; }, 5000));
    EXPECT_EQ(page->List()->State(0), SignalState::Passed);
    EXPECT_GT(ticks, 0);
    EXPECT_FALSE(fs::exists(KeptFile())) << "saved on the window's thread";
    EXPECT_FALSE(fs::exists(Interim())) << "written on the window's thread";

    // The operator goes on changing the record before the saves land: they write what was.
    const VerificationRecord atTheRunsEnd = h.record;
    h.record.deviation[0][0].AddSample(1.0);
    saves.Drain();
    ASSERT_FALSE(saves.texts.empty());
    EXPECT_EQ(saves.threads.size(), 1u);
    EXPECT_FALSE(saves.threads.contains(std::this_thread::get_id()));
    const VerificationInProgress kept = ParseProgressFile(saves.texts.back());
    EXPECT_EQ(kept.record.deviation[0][0].count, atTheRunsEnd.deviation[0][0].count);
    EXPECT_EQ(kept.record.deviation[0][0].count, 1);
    EXPECT_EQ(kept.signalStates.ItemState(SignalPage::Triangle, 0), SignalState::Passed);
    EXPECT_EQ(kept.page, kTrianglePage);
    EXPECT_FALSE(ReadBytes(Interim()).empty());
    EXPECT_TRUE(noting.scripted.shown.empty());
}

// Changes of every kind, made quickly one after another on the window's thread (the record, the
// test states, the page), each followed by its save: the file goes through exactly the states
// saved, in that order, each as it was at its save.
TEST_F(SavesAway, ManyQuickChangesLandInTheOrderMadeEachAsItWasSaved) {
    ASSERT_TRUE(h.sheet->Open());
    std::mt19937 random(33);
    std::vector<std::string> expected;
    int page = kIntroPage;
    const auto saved = [&] {
        expected.push_back(
            ProgressFileText(h.record, h.signalStates, h.results, ProgressMarks{page, {}}));
    };
    for (int change = 0; change < 240; ++change) {
        switch (random() % 4) {
            case 0:
                h.record.frequency[random() % kFrequencyAccumulators].AddSample(
                    49.5 + static_cast<double>(random() % 100) / 100.0);
                h.context.KeepProgress();
                break;
            case 1:
                h.record.deviation[random() % kPhaseCount][random() % kDeviationAccumulators]
                    .AddSample(static_cast<double>(random() % 1000) / 1000.0);
                h.context.KeepProgress();
                break;
            case 2:
                h.signalStates.SetState(static_cast<int>(random() % kSignalCount),
                                        std::array{SignalState::Passed, SignalState::Failed,
                                                   SignalState::NotTested}[random() % 3]);
                h.context.KeepProgress();
                break;
            default:
                // Between the intro and the climate page: each landing saves the page.
                (h.sheet->CurrentIndex() == kIntroPage ? h.sheet->NextButton()
                                                       : h.sheet->BackButton())
                    ->click();
                page = h.sheet->CurrentIndex();
                break;
        }
        saved();
    }
    saves.Drain();
    ASSERT_EQ(saves.texts.size(), expected.size());
    for (std::size_t at = 0; at < expected.size(); ++at) {
        ASSERT_EQ(saves.texts[at], expected[at]) << "save " << at + 1;
    }
    EXPECT_FALSE(saves.threads.contains(std::this_thread::get_id()));
    EXPECT_EQ(ReadBytes(KeptFile()), expected.back());
}

// Saves still waiting on the work thread when the window closes land before it closes: the file
// kept has the last change, and nothing lands after it (no file of the verification comes back).
TEST(SavesAwayClose, ACloseRightAfterAChangeKeepsTheLastChange) {
    enum class Close { AnsweredYes, WindowGone };
    for (const Close close : {Close::AnsweredYes, Close::WindowGone}) {
        SCOPED_TRACE(close == Close::AnsweredYes ? "close answered Да" : "the window gone");
        ThreadGate gate;
        WorkThread work;
        WatchedSaves saves{work};
        testing::SheetHarness h;
        h.context.work = &work;
        h.KeepProgress();
        h.progress->SaveThrough(&saves);
        saves.file = h.DataFolder() / kProgressFileName;
        saves.gate = &gate;
        ASSERT_TRUE(h.sheet->Open());
        h.sheet->NextButton()->click();  // the climate page, saved
        for (int sample = 0; sample < 5; ++sample) {
            h.record.frequency[1].AddSample(50.0 + sample);
            h.context.KeepProgress();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Reached(); }, 60'000));
        const fs::path keptFile = h.DataFolder() / kProgressFileName;
        const fs::path unfinished = h.DataFolder() / kUnfinishedFolderName;
        if (close == Close::AnsweredYes) {
            h.prompts.answers = {Answer::Yes};
            h.sheet->CancelButton()->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !h.sheet->isVisible(); }, 60'000));
            std::vector<fs::path> kept;
            for (const auto& entry : fs::directory_iterator(unfinished)) {
                kept.push_back(entry.path());
            }
            ASSERT_EQ(kept.size(), 1u);
            const VerificationInProgress aside = ParseProgressFile(ReadBytes(kept[0]));
            EXPECT_EQ(aside.record.frequency[1].count, 5);
            EXPECT_EQ(aside.page, kClimatePage);
            h.sheet.reset();
            EXPECT_FALSE(fs::exists(keptFile)) << "a save landed after the close";
        } else {
            h.sheet.reset();
            ASSERT_TRUE(fs::exists(keptFile));
            const VerificationInProgress left = ParseProgressFile(ReadBytes(keptFile));
            EXPECT_EQ(left.record.frequency[1].count, 5);
            EXPECT_EQ(left.page, kClimatePage);
            EXPECT_FALSE(fs::exists(unfinished));
        }
        EXPECT_EQ(saves.texts.size(), 6u) << "every save written";
    }
}

// A folder that cannot be written: the saves fail on the work thread, and the operator hears of
// it once, on the window's thread; the verification goes on.
TEST_F(SavesAway, AFailedSaveIsToldOnceOnTheWindowsThread) {
    // A plain file where the data folder should be: nothing below it can be created.
    std::ofstream(h.DataFolder()) << "not a folder";
    ASSERT_TRUE(h.sheet->Open());
    h.sheet->NextButton()->click();
    for (int sample = 0; sample < 4; ++sample) {
        h.record.frequency[0].AddSample(50.0);
        h.context.KeepProgress();
    }
    ASSERT_TRUE(AllDelivered());
    EXPECT_EQ(saves.texts.size(), 5u);
    ASSERT_EQ(noting.scripted.shown.size(), 1u);
    EXPECT_EQ(noting.scripted.shown[0].text,
              "Не удалось сохранить ход поверки в папке " + h.DataFolder().string() +
                  ". Поверка продолжится, но при сбое введенные данные будут потеряны.");
    EXPECT_EQ(noting.scripted.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(noting.threads, std::set{std::this_thread::get_id()});
    EXPECT_EQ(h.sheet->CurrentIndex(), kClimatePage);
}

// Finish fixes its moment in the kept file on the work thread; when that save fails, the operator
// is told on the window's thread and Finish writes the protocol all the same.
TEST_F(SavesAway, AFailedSaveOfFinishsMomentIsToldOnTheWindowsThread) {
    ASSERT_NE(testing::WalkToCompletion(h), nullptr);
    saves.Drain();
    ASSERT_TRUE(fs::exists(KeptFile()));
    // A folder full of something in the file's place: it can be neither replaced nor removed.
    fs::remove(KeptFile());
    fs::create_directory(KeptFile());
    std::ofstream(KeptFile() / "inside") << "x";
    noting.scripted.shown.clear();
    noting.threads.clear();
    h.sheet->FinishButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !h.sheet->isVisible(); }, 60'000));
    EXPECT_EQ(h.sheet->result(), QDialog::Accepted);
    const std::string failed =
        "Не удалось сохранить ход поверки в папке " + h.DataFolder().string() +
        ". Поверка продолжится, но при сбое введенные данные будут потеряны.";
    EXPECT_EQ(std::count_if(noting.scripted.shown.begin(), noting.scripted.shown.end(),
                            [&](const auto& shown) { return shown.text == failed; }),
              1);
    EXPECT_EQ(noting.threads, std::set{std::this_thread::get_id()});
    EXPECT_EQ(h.shell.opened.size(), 1u);
}

}  // namespace
}  // namespace tesmar
