#pragma once

// A wizard sheet over test doubles: scripted prompts, an in-memory profile unless one is given,
// a fake clock, an in-memory recorder, a recording shell and a protocol folder of its own.

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <optional>

#include "tesmar/core/close_query.h"
#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/protocol/verification_in_progress.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/ui/pages/inspection_page.h"
#include "tesmar/ui/pages/intro_page.h"
#include "tesmar/ui/tesmar_sheet.h"
#include "tesmar/ui/wizard_page.h"
#include "tests/support/fake_seams.h"
#include "tests/support/held_line.h"
#include "tests/support/recorder_model.h"

namespace tesmar::testing {

struct SheetHarness {
    // Prompts and profile other than the harness's own, where a test needs real ones.
    explicit SheetHarness(Profile* useProfile = nullptr, OperatorPrompts* usePrompts = nullptr)
        : session(line, usePrompts ? *usePrompts : prompts, record),
          context{record,
                  signalStates,
                  results,
                  usePrompts ? *usePrompts : prompts,
                  useProfile ? *useProfile : profile,
                  clock,
                  &session,
                  ProtocolEnvironment{folder.path().toStdString(), clock,
                                      usePrompts ? *usePrompts : prompts, shell}},
          sheet(std::make_unique<CTesmarSheet>(context)) {}

    template <typename Page>
    Page* Current() const {
        return qobject_cast<Page*>(sheet->Page(sheet->CurrentIndex()));
    }

    // Presses Next until `index` is the current page (every check left to pass).
    bool NextUntil(int index) {
        for (int guard = 0; guard < kPageCount && sheet->CurrentIndex() != index; ++guard) {
            sheet->NextButton()->click();
        }
        return sheet->CurrentIndex() == index;
    }

    // From the intro page of an opened sheet: a periodic verification reaches the connection
    // page in three steps.
    bool ReachConnectionPageOfAPeriodicRun() {
        Current<CIntroPage>()->KindList()->setCurrentIndex(1);
        sheet->NextButton()->click();
        sheet->NextButton()->click();
        Current<CPage2>()->YesButton()->click();
        sheet->NextButton()->click();
        return sheet->CurrentIndex() == kConnectionPage;
    }

    // A logged-in recorder in work mode that, once its mode has been read, answers busy far
    // longer than any test runs: a switch to setup mode keeps polling it.
    void KeepRecorderBusyInWorkMode() {
        record.loggedIn = true;
        record.password = recorder.password;
        recorder.registers[kRegOperatingMode] = kOperatingModeWork;
        auto& reads = recorder.failures[RecorderModel::kRead];
        reads = {Through()};
        reads.insert(reads.end(), 100'000, Busy());
    }
    // Busy answers still to come.
    std::size_t BusyAnswersLeft() { return recorder.failures[RecorderModel::kRead].size(); }

    QString Title() const { return sheet->windowTitle(); }

    // The program's data folder of this harness, where the verification in progress is kept.
    std::filesystem::path DataFolder() const {
        return std::filesystem::path(folder.path().toStdString()) / "data";
    }
    // Keeps the verification in progress on disk as the program does, going on with `marks` (a
    // verification carried on); before the sheet opens.
    void KeepProgress(ProgressMarks marks = {}) {
        progressFile.emplace(DataFolder(), context.prompts, clock);
        progress.emplace(*progressFile, record, signalStates, results, std::move(marks));
        context.progress = &*progress;
    }

    // From now on notes, whenever "Закрыть программу?" is asked, whether a procedure of the
    // current page still drove the recorder then.
    void WatchTheCloseQuestion() {
        prompts.onMessage = [this](const std::string& text) {
            if (text == kCloseQuestion) {
                const WizardPage* page = sheet->Page(sheet->CurrentIndex());
                exchangeAtCloseQuestion = page && page->ExchangeRunning();
            }
        };
    }
    std::optional<bool> exchangeAtCloseQuestion;

    QTemporaryDir folder;
    VerificationRecord record;
    SignalStateTable signalStates;
    StepResults results;
    ScriptedPrompts prompts;
    MemoryProfile profile;
    FakeClock clock;
    RecordingShell shell;
    RecorderModel recorder;
    // Answers at once unless the test holds it.
    HeldLine line{recorder};
    RecorderSession session;
    std::optional<ProgressFile> progressFile;
    std::optional<ProgressKeeper> progress;
    WizardContext context;
    std::unique_ptr<CTesmarSheet> sheet;
};

}  // namespace tesmar::testing
