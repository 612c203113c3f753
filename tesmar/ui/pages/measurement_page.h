#pragma once

#include <QPointer>
#include <memory>

#include "tesmar/recorder/measurement_run.h"
#include "tesmar/recorder/setup_mode_switch.h"
#include "tesmar/ui/adapters/procedure_runner.h"
#include "tesmar/ui/widgets/progress_dialog.h"
#include "tesmar/ui/wizard_context.h"
#include "tesmar/ui/wizard_page.h"

class QPushButton;

namespace tesmar {

class CHtmlCtrl;
class SignalList;

inline constexpr const char* kTextReceivingData = "Получение данных от регистратора...";

// What the triangle and star pages show and do differently.
struct MeasurementPageKind {
    const char* title;
    const char* diagram;  // resource path of the connection diagram
    const char* warning;  // the instruction drawn in red before the others, or none
    const char* connect;
    const char* setUp;
    const char* start;
    MeasurementScheme scheme;
};

extern const MeasurementPageKind kTrianglePageKind;
extern const MeasurementPageKind kStarPageKind;

// Steps 8 and 9: the operator plays each signal of the page on the calibrator and presses
// "Пуск"; one minute of the recorder's readings becomes the signal's results, its list item
// shows whether it passed, the next signal is selected and the interim protocol is rewritten.
// A double click on a tested signal shows its results.
class MeasurementPage : public WizardPage {
    Q_OBJECT

public:
    MeasurementPage(WizardContext& context, const MeasurementPageKind& kind,
                    QWidget* parent = nullptr);
    ~MeasurementPage() override;

    void OnSetActive() override;

    SignalList* List() const { return list_; }
    CHtmlCtrl* Description() const { return description_; }
    QPushButton* StartButton() const { return start_; }
    // The progress dialog of the measuring part going on, or none (also while switching).
    CProcess* Progress() const { return progress_; }

    // "Пуск": brings the recorder to setup mode, then measures the selected signal.
    void Start();

private:
    // The measuring part has begun: its progress dialog opens.
    void OpenProgress();
    void Finished(bool succeeded);
    void ShowResults(int signal);

    WizardContext& context_;
    const MeasurementPageKind& kind_;
    SignalList* list_;
    CHtmlCtrl* description_;
    QPushButton* start_;
    std::unique_ptr<SetupModeSwitch> setupMode_;
    std::unique_ptr<MeasurementRun> run_;
    ProcedureRunner runner_;
    QPointer<CProcess> progress_;
    int runItem_ = 0;
};

}  // namespace tesmar
