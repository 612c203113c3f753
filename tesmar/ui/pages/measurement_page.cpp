/*
 * Runs one signal measurement at a time against the recorder and records its outcome. Start builds
 * a setup mode switch and a run that uses it, then hands the run to runner_, which reports back
 * through progressed and finished. The progress dialog opens at the first report that finds the
 * run measuring, and Finished stores the signal's state, moves the selection on and writes the
 * interim protocol. The triangle and star pages share this code and differ in their
 * MeasurementPageKind alone.
 */
#include "tesmar/ui/pages/measurement_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "tesmar/resources/artwork.h"
#include "tesmar/ui/pages/wrapped_label.h"
#include "tesmar/ui/widgets/html_view.h"
#include "tesmar/ui/widgets/measure_result_dialog.h"
#include "tesmar/ui/widgets/signal_list.h"
#include "tesmar/ui/widgets/warning_text.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"

namespace tesmar {

// The values fill MeasurementPageKind by position, and six of them are plain strings, so swapping
// two would still compile. With no warning the numbering starts at the connection step.
const MeasurementPageKind kTrianglePageKind{
    "Проверка диапазонов и определение погрешности регистратора при его подключении по схеме "
    "\"треугольник\"",
    artwork::kTriangleDiagram,
    nullptr,
    "1. Подключите калибратор к регистратору по схеме \"треугольник\".",
    "2. Задайте в калибраторе параметры выходного сигнала и подайте сигнал на входы "
    "регистратора:",
    "3. Для вычисления погрешности нажмите",
    kTriangleMeasurement,
};

// The warning is step 1 here, so the later texts are numbered one higher than on the triangle
// page.
const MeasurementPageKind kStarPageKind{
    "Проверка диапазонов и определение погрешности регистратора при его подключении по схеме "
    "\"звезда\"",
    artwork::kStarDiagram,
    "1. Включите механический сброс калибратора.",
    "2. Подключите калибратор к регистратору по схеме \"звезда\".",
    "3. Задайте в калибраторе параметры выходного сигнала и подайте сигнал на входы "
    "регистратора:",
    "4. Для вычисления погрешности нажмите",
    kStarMeasurement,
};

// The page keeps a reference to kind, so the kind must outlive it, as the two namespace-level
// constants do.
MeasurementPage::MeasurementPage(WizardContext& context, const MeasurementPageKind& kind,
                                 QWidget* parent)
    : WizardPage(parent),
      context_(context),
      kind_(kind),
      list_(new SignalList(kind.scheme.page, this)),
      description_(new CHtmlCtrl(this)),
      start_(new QPushButton(QStringLiteral("Пуск"), this)),
      runner_(context.clock) {
    auto* frame =
        new WizardPageFrame(QString::fromUtf8(kind.title), {QString::fromUtf8(kind.diagram)}, this);
    QVBoxLayout* content = frame->ContentArea();
    if (kind.warning) {
        QLabel* warning = NewWrappedLabel(kind.warning, this);
        ApplyWarningColour(warning);
        content->addWidget(warning);
    }
    content->addWidget(NewWrappedLabel(kind.connect, this));
    content->addWidget(NewWrappedLabel(kind.setUp, this));
    content->addWidget(description_, 1);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(NewWrappedLabel(kind.start, this), 1);
    startRow->addWidget(start_);
    content->addLayout(startRow);
    frame->SideArea()->addWidget(list_);
    (new QVBoxLayout(this))->addWidget(frame);

    TrackExchanges(runner_);
    context_.signalStates.SetShown(kind.scheme.page);
    description_->LoadDescription(list_->CurrentSignal());
    connect(list_, &SignalList::signalChosen, description_, &CHtmlCtrl::LoadDescription);
    connect(list_, &SignalList::testedSignalOpened, this, &MeasurementPage::ShowResults);
    connect(start_, &QPushButton::clicked, this, &MeasurementPage::Start);
    connect(&runner_, &ProcedureRunner::progressed, this, [this](int steps) {
        // The operator's Cancel of the dialog ends the run, so no dialog means not yet opened.
        if (!progress_ && run_->Measuring()) {
            OpenProgress();
        }
        // steps is a running total, not an increment. If the dialog stands at 3 and 5 arrives, it
        // is stepped until it reaches 5, so reports that skip values still leave it at the right
        // place.
        while (progress_ && progress_->Position() < steps) {
            progress_->Step();
        }
    });
    connect(&runner_, &ProcedureRunner::finished, this, &MeasurementPage::Finished);
}

MeasurementPage::~MeasurementPage() = default;

void MeasurementPage::OnSetActive() {
    list_->ShowStates(context_.signalStates, context_.record.serialNumber);
}

void MeasurementPage::Start() {
    // Replacing run_ and setupMode_ during a run would destroy objects the runner is still using,
    // so a second press is ignored. Without a recorder there is nothing to measure.
    if (runner_.Running() || !context_.recorder) {
        return;
    }
    // The row is remembered because the selection can change during the run, while the outcome
    // belongs to the signal that was started.
    runItem_ = list_->currentRow();
    setupMode_ = std::make_unique<SetupModeSwitch>(
        *context_.recorder, context_.clock,
        SetupModeSwitch::Options{.askConfirmation = true, .silent = false});
    // The run receives a bare pointer to the switch, so setupMode_ has to stay alive as long as
    // run_. The member order sees to this on destruction: run_ is declared later and goes first.
    run_ =
        std::make_unique<MeasurementRun>(*context_.recorder, context_.clock, context_.record,
                                         kind_.scheme, list_->SignalOf(runItem_), setupMode_.get());
    runner_.Run(*run_);
}

void MeasurementPage::OpenProgress() {
    progress_ =
        new CProcess(QString::fromUtf8(kTextReceivingData), MeasurementRun::kReadTicks, this);
    // The dialog deletes itself on closing, and the QPointer progress_ then becomes null by
    // itself. Rejecting the dialog cancels the run.
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    connect(progress_, &QDialog::rejected, &runner_, &ProcedureRunner::Cancel);
    progress_->open();
}

void MeasurementPage::Finished(bool succeeded) {
    // A run that never began measuring (the switch to setup mode failed or was stopped) has
    // changed nothing of the signal.
    if (!run_->Measuring()) {
        // The state, the selection and the interim protocol all stay as they were.
        return;
    }
    context_.signalStates.SetState(list_->SignalOf(runItem_),
                                   succeeded ? run_->Outcome() : SignalState::NotTested);
    list_->ShowStates(context_.signalStates, context_.record.serialNumber);
    // A cancelled run keeps nothing of itself: the file keeps what was there before it.
    if (succeeded) {
        context_.KeepProgress();
        list_->setCurrentRow(ItemAfterRun(kind_.scheme.page, runItem_));
    }
    // The operator's Cancel has closed the dialog already.
    if (CProcess* progress = std::exchange(progress_, nullptr); progress && progress->isVisible()) {
        // progress_ is already null at this point, so the page has let go of the dialog before it
        // closes. The visibility test skips a dialog that is closed but not yet deleted.
        succeeded ? progress->accept() : progress->reject();
    }
    if (succeeded) {
        context_.WriteInterim();
    }
}

void MeasurementPage::ShowResults(int signal) {
    auto* window = new CMeasureResultDlg(context_.record, signal, this);
    // open() returns at once, so the window has to free itself when the operator closes it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

}  // namespace tesmar
