#pragma once

#include <memory>
#include <optional>

#include "tesmar/ui/wizard_context.h"
#include "tesmar/ui/wizard_page.h"

class QCheckBox;

namespace tesmar {

class CProcess;
class FinishProcedure;
class ProcedureRunner;

// Shown while Finish writes the protocol and hands it to the journal.
inline constexpr const char* kTextWritingProtocol = "Запись протокола поверки...";

// The last page: the high-voltage reminder and the choice to write the protocol at Finish.
// Finish runs as a procedure of the page: its files and the journal's entry are written away
// from the window's thread (with the context's work thread; in place without one), under a
// progress dialog, while the operator's answers are asked on the window's thread.
class CCompletionPage : public WizardPage {
    Q_OBJECT

public:
    explicit CCompletionPage(WizardContext& context, QWidget* parent = nullptr);
    ~CCompletionPage() override;

    // True when Finish has ended at once and the wizard closes; false when it stays, or when
    // Finish goes on (finishDecided() follows then).
    bool OnWizardFinish() override;
    bool RecordInUse() const override;

    QCheckBox* OutputBox() const { return output_; }
    // The progress dialog while Finish runs; none otherwise.
    CProcess* Progress() const { return progress_; }

private:
    void Ended(bool succeeded);
    void OpenProgress();
    void CloseProgress();

    WizardContext& context_;
    QCheckBox* output_;
    ProcedureRunner* runner_;
    std::unique_ptr<FinishProcedure> finish_;
    CProcess* progress_ = nullptr;
    bool deciding_ = false;  // inside OnWizardFinish
    std::optional<bool> decided_;
};

}  // namespace tesmar
