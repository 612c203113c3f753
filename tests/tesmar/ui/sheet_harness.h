#pragma once

// A wizard sheet over test doubles: scripted prompts, an in-memory profile unless one is given,
// a fake clock, an in-memory recorder, a recording shell and a protocol folder of its own.

#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/ui/tesmar_sheet.h"
#include "tesmar/ui/wizard_page.h"
#include "tests/support/fake_seams.h"
#include "tests/support/recorder_model.h"

namespace tesmar::testing {

struct SheetHarness {
    // Prompts and profile other than the harness's own, where a test needs real ones.
    explicit SheetHarness(Profile* useProfile = nullptr, OperatorPrompts* usePrompts = nullptr)
        : context{record,
                  results,
                  usePrompts ? *usePrompts : prompts,
                  useProfile ? *useProfile : profile,
                  clock,
                  &recorder,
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

    QString Title() const { return sheet->windowTitle(); }

    QTemporaryDir folder;
    VerificationRecord record;
    StepResults results;
    ScriptedPrompts prompts;
    MemoryProfile profile;
    FakeClock clock;
    RecordingShell shell;
    RecorderModel recorder;
    WizardContext context;
    std::unique_ptr<CTesmarSheet> sheet;
};

}  // namespace tesmar::testing
