#pragma once

#include <QPointer>
#include <memory>

#include "tesmar/core/signal_state.h"
#include "tesmar/recorder/event_log_read.h"
#include "tesmar/recorder/recording_start.h"
#include "tesmar/recorder/setup_mode_switch.h"
#include "tesmar/ui/adapters/procedure_runner.h"
#include "tesmar/ui/widgets/progress_dialog.h"
#include "tesmar/ui/wizard_context.h"
#include "tesmar/ui/wizard_page.h"

class QPushButton;

namespace tesmar {

class CHtmlCtrl;
class SignalList;

// Step 10: dips and temporary overvoltages. "Запуск" sets the recorder recording from the next
// whole minute of its clock; the operator plays the selected signal; "Считать" reads the
// recorder's event log into the signal's results.
class CPage10 : public WizardPage {
    Q_OBJECT

public:
    explicit CPage10(WizardContext& context, QWidget* parent = nullptr);

    void OnSetActive() override;

    SignalList* List() const { return list_; }
    CHtmlCtrl* View() const { return view_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* ReadButton() const { return read_; }
    // The progress dialog of the wait that runs, if any.
    CProcess* Progress() const { return progress_; }
    // The log block the next read begins with.
    int BlockNumber() const { return blockNumber_; }

private:
    void StartRecording();
    void ReadEvents();
    void StartFinished(bool succeeded);
    void ReadFinished(bool succeeded);
    void ReturnToSetupMode();
    // Runs a procedure; `finished` gets its outcome.
    void Run(Procedure& procedure, void (CPage10::*finished)(bool));
    // Opens the wait's progress dialog, or steps it up to the procedure's progress.
    void ShowWait(const char* text, int seconds, int waited);
    void CloseWait();

    WizardContext& context_;
    SignalList* list_;
    CHtmlCtrl* view_;
    QPushButton* start_;
    QPushButton* read_;
    ProcedureRunner runner_;
    QPointer<CProcess> progress_;
    std::unique_ptr<SetupModeSwitch> setupMode_;
    std::unique_ptr<RecordingStart> recordingStart_;
    std::unique_ptr<EventLogRead> logRead_;
    void (CPage10::*finished_)(bool) = nullptr;
    int blockNumber_ = 0;
};

}  // namespace tesmar
