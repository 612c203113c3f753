/*
 * Guides the operator through the event signals one at a time, alternating between starting a
 * recording and reading its log. Each button press creates a procedure and hands it to the one
 * runner, whose progressed signal drives the wait dialog and whose finished signal calls the
 * handler left in finished_. A successful start unlocks reading, and a read stores the signal's
 * state and moves the list on to the next signal. The procedures are members because they are used
 * after the press has returned.
 */
#include "tesmar/ui/pages/dips_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "tesmar/protocol/protocol_writer.h"
#include "tesmar/resources/artwork.h"
#include "tesmar/ui/pages/wrapped_label.h"
#include "tesmar/ui/widgets/html_view.h"
#include "tesmar/ui/widgets/measure_result_dialog.h"
#include "tesmar/ui/widgets/progress_dialog.h"
#include "tesmar/ui/widgets/signal_list.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"

namespace tesmar {
namespace {

// Rows count from 0, so the last one is one less than the number of signals.
constexpr int kLastItem = kEventSignalCount - 1;

// "4. Нажмите кнопку" and "6. Нажмите кнопку" point at their buttons across the row.
constexpr const char* kPressButton = "Нажмите кнопку                        --->";

}  // namespace

CPage10::CPage10(WizardContext& context, QWidget* parent)
    : WizardPage(parent),
      context_(context),
      list_(new SignalList(SignalPage::Dips, this)),
      view_(new CHtmlCtrl(this)),
      start_(new QPushButton(QStringLiteral("Запуск"), this)),
      read_(new QPushButton(QStringLiteral("Считать"), this)),
      runner_(context.clock, this) {
    auto* frame = new WizardPageFrame(
        QStringLiteral("Проверка диапазонов и измерение погрешности регистратора при "
                       "вычислении провалов и перенапряжений"),
        {QString::fromUtf8(artwork::kDipsDiagram)}, this);
    QVBoxLayout* content = frame->ContentArea();
    content->addWidget(NewWrappedLabel("1. Подключите регистратор, как показано на схеме.", this));
    content->addWidget(
        NewWrappedLabel("2. Задайте в калибраторе напряжение 220 В  50 Гц.  Установивите в "
                        "калибраторе проверочный сигнал:",
                        this));
    content->addWidget(view_, 1);
    content->addWidget(
        NewWrappedLabel("3. Выдайте с калибратора напряжение сигнала (220В/50Гц)", this));
    // Adds one instruction line; with a null button the text has the row to itself.
    const auto row = [this, content](const QString& text, QPushButton* button) {
        auto* line = new QHBoxLayout;
        line->addWidget(NewWrappedLabel(text.toStdString().c_str(), this), 1);
        if (button) {
            line->addWidget(button);
        }
        content->addLayout(line);
    };
    row(QStringLiteral("4. ") + QString::fromUtf8(kPressButton), start_);
    row(QStringLiteral("5. Выдайте поверочный сигнал и дождитесь его окончания"), nullptr);
    row(QStringLiteral("6. ") + QString::fromUtf8(kPressButton), read_);
    frame->SideArea()->addWidget(list_);
    (new QVBoxLayout(this))->addWidget(frame);

    context_.signalStates.SetShown(SignalPage::Dips);
    // The first description is loaded by hand, since signalChosen is connected only further down.
    view_->LoadDescription(list_->CurrentSignal());
    // Nothing can be read until StartFinished reports a successful start.
    read_->setEnabled(false);
    TrackExchanges(runner_);

    connect(list_, &SignalList::signalChosen, view_, &CHtmlCtrl::LoadDescription);
    connect(list_, &SignalList::testedSignalOpened, this,
            [this](int signal) { CMeasureResultDlg(context_.record, signal, this).exec(); });
    connect(start_, &QPushButton::clicked, this, &CPage10::StartRecording);
    connect(read_, &QPushButton::clicked, this, &CPage10::ReadEvents);
    // The procedure objects stay after they end, so Waiting() and not the mere pointer tells which
    // wait is running. When neither waits, the dialog is closed.
    connect(&runner_, &ProcedureRunner::progressed, this, [this](int steps) {
        if (recordingStart_ && recordingStart_->Waiting()) {
            ShowWait(kTextStartWait, recordingStart_->WaitSeconds(), steps);
        } else if (logRead_ && logRead_->Waiting()) {
            ShowWait(kTextReadWait, EventLogRead::kWaitSeconds, steps);
        } else {
            CloseWait();
        }
    });
    connect(&runner_, &ProcedureRunner::finished, this, [this](bool succeeded) {
        CloseWait();
        // The handler is taken out of finished_ before it is called, because it may start another
        // procedure: StartFinished can go on to ReturnToSetupMode, whose Run sets finished_ anew.
        // Clearing it afterwards would wipe that new value.
        if (auto finished = std::exchange(finished_, nullptr)) {
            (this->*finished)(succeeded);
        }
    });
}

// Only the start button is reset on entry; the read button keeps its state, so a recording already
// started can still be read.
void CPage10::OnSetActive() {
    start_->setEnabled(true);
    list_->ShowStates(context_.signalStates, context_.record.serialNumber);
}

void CPage10::Run(Procedure& procedure, void (CPage10::*finished)(bool)) {
    // Set before the runner starts, as a procedure that has nothing to wait for may finish inside
    // Run.
    finished_ = finished;
    runner_.Run(procedure);
}

void CPage10::StartRecording() {
    // A press while an exchange with the recorder is still going on is not a new request.
    if (runner_.Running()) {
        return;
    }
    // With the simulator no procedure is created: the press only greys the button, until the page
    // is entered again.
    if (context_.record.simulator) {
        start_->setEnabled(false);
        return;
    }
    // Starting a recording switches the mode without a question, unlike the way back in
    // ReturnToSetupMode.
    setupMode_ = std::make_unique<SetupModeSwitch>(
        *context_.recorder, context_.clock,
        SetupModeSwitch::Options{.askConfirmation = false, .silent = false});
    recordingStart_ = std::make_unique<RecordingStart>(*context_.recorder, *setupMode_);
    Run(*recordingStart_, &CPage10::StartFinished);
}

void CPage10::StartFinished(bool succeeded) {
    if (succeeded) {
        // A new recording is read from its first block.
        blockNumber_ = 0;
        start_->setEnabled(false);
        // The two buttons swap roles here. After a failed start neither changes, so the start can
        // be pressed again.
        read_->setEnabled(true);
    } else if (recordingStart_->ReturnToSetupMode()) {
        ReturnToSetupMode();
    }
}

void CPage10::ReturnToSetupMode() {
    // The recording is no use once the operator gave up waiting; the switch asks first.
    setupMode_ = std::make_unique<SetupModeSwitch>(
        *context_.recorder, context_.clock,
        SetupModeSwitch::Options{.askConfirmation = true, .silent = false});
    // No handler follows: the outcome of the switch changes nothing on the page.
    Run(*setupMode_, nullptr);
}

void CPage10::ReadEvents() {
    if (runner_.Running()) {
        return;
    }
    // The buttons swap back before the read begins, so even a failed read needs a new successful
    // start before the next one.
    start_->setEnabled(true);
    read_->setEnabled(false);
    if (context_.record.simulator) {
        return;
    }
    // The row is the position in the list, while SignalOf gives the signal number under which the
    // record keeps its levels and durations.
    const int item = list_->currentRow();
    const int signal = list_->SignalOf(item);
    logRead_ =
        std::make_unique<EventLogRead>(*context_.recorder, context_.clock, item,
                                       EventAccumulators{context_.record.EventLevel(signal),
                                                         context_.record.EventDuration(signal)},
                                       blockNumber_);
    Run(*logRead_, &CPage10::ReadFinished);
}

void CPage10::ReadFinished(bool succeeded) {
    const auto state = logRead_->ItemState();
    if (!state) {
        return;  // the recorder was not recording: the item stays as it was
    }
    // The row comes from the read itself, as the operator may have selected another one meanwhile.
    const int item = logRead_->Item();
    context_.signalStates.SetState(list_->SignalOf(item), *state);
    list_->ShowStates(context_.signalStates, context_.record.serialNumber);
    // The state is stored and shown even for a failed read, but only a successful one saves
    // progress and moves on.
    if (!succeeded) {
        return;
    }
    context_.KeepProgress();
    // On the last row the selection stays where it is.
    if (item < kLastItem) {
        list_->setCurrentRow(item + 1);
    }
    context_.WriteInterim();
}

void CPage10::ShowWait(const char* text, int seconds, int waited) {
    if (!progress_) {
        progress_ = new CProcess(QString::fromUtf8(text), seconds, this);
        progress_->setAttribute(Qt::WA_DeleteOnClose);
        connect(progress_, &QDialog::rejected, &runner_, &ProcedureRunner::Cancel);
        progress_->open();
    }
    // Catches up with the procedure: at position 3 with 5 waited, it steps twice. The second
    // condition stops it at the dialog's full length when the wait runs over.
    while (progress_->Position() < waited && progress_->Position() < seconds) {
        progress_->Step();
    }
}

void CPage10::CloseWait() {
    if (CProcess* ended = std::exchange(progress_, nullptr)) {
        // Disconnected first, so that closing the dialog from here can't cancel the procedure as
        // the operator's own rejection does.
        ended->disconnect(&runner_);
        ended->accept();
    }
}

}  // namespace tesmar
