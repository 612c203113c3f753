#pragma once

#include <QTimer>
#include <chrono>
#include <memory>

#include "tesmar/ui/wizard_context.h"
#include "tesmar/ui/wizard_page.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

namespace tesmar {

class ClockReading;
class ClockSetting;
class ProcedureRunner;

// Step 7: the recorder's clock next to the PC's, refreshed every second while the page is the
// active one, and "Применить" to set the recorder's clock from the PC or to a typed moment.
// The page never refuses Next.
class CPage7 : public WizardPage {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kRefreshInterval{1000};

    explicit CPage7(WizardContext& context, QWidget* parent = nullptr);
    ~CPage7() override;

    void OnSetActive() override;
    void OnKillActive() override;

    // What the page's timer does every second: both times read and shown once the recorder has
    // answered. A failed read stops the refresh until the page is entered again.
    void Refresh();
    // "Применить": sets the recorder's clock, the window answering between the steps.
    void Apply();

    QLineEdit* RecorderTimeField() const { return recorderTime_; }
    QLineEdit* ComputerTimeField() const { return computerTime_; }
    QRadioButton* ChangeButton() const { return change_; }
    QRadioButton* KeepButton() const { return keep_; }
    QRadioButton* SyncButton() const { return sync_; }
    QRadioButton* ManualButton() const { return manual_; }
    QTimeEdit* TimeEdit() const { return time_; }
    QDateEdit* DateEdit() const { return date_; }
    QPushButton* ApplyButton() const { return apply_; }
    const QTimer& RefreshTimer() const { return refresh_; }
    bool Applying() const;

private:
    void UpdateEnabling();
    void ApplyFinished();
    void RefreshFinished(bool succeeded);

    WizardContext& context_;
    QLineEdit* recorderTime_;
    QLineEdit* computerTime_;
    QRadioButton* change_;
    QRadioButton* keep_;
    QRadioButton* sync_;
    QRadioButton* manual_;
    QTimeEdit* time_;
    QDateEdit* date_;
    QPushButton* apply_;
    QTimer refresh_;
    ProcedureRunner* runner_;
    std::unique_ptr<ClockSetting> setting_;
    // The refresh's own runner: it keeps the wizard on the page while the recorder answers, but
    // greys nothing, a second apart.
    ProcedureRunner* refreshRunner_;
    std::unique_ptr<ClockReading> reading_;
    // The refresh pauses while the clock is set and resumes after it, unless it was stopped.
    bool refreshing_ = false;
    // "Применить" came while the refresh's read was under way: it goes once that read is answered.
    bool applyAfterRead_ = false;
};

}  // namespace tesmar
