#include "tesmar/ui/pages/completion_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "tesmar/checks/completion.h"
#include "tesmar/resources/artwork.h"
#include "tesmar/ui/adapters/procedure_runner.h"
#include "tesmar/ui/widgets/dialog_units.h"
#include "tesmar/ui/widgets/progress_dialog.h"
#include "tesmar/ui/widgets/warning_text.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"

namespace tesmar {

CCompletionPage::CCompletionPage(WizardContext& context, QWidget* parent)
    : WizardPage(parent),
      context_(context),
      output_(new QCheckBox(QStringLiteral("Вывести протокол поверки"), this)),
      runner_(new ProcedureRunner(context.clock, this, context.work)) {
    auto* frame =
        new WizardPageFrame(QStringLiteral("Завершение поверки"),
                            {QString::fromUtf8(artwork::kCompletionPicture), {73, 89}, 96}, this);
    auto* box = new QGroupBox(this);
    auto* warning = new QLabel(
        QStringLiteral("Внимание!   Снимите высокое напряжение со входов регистратора!"), box);
    // One line, as the warning is meant to be read at a glance.
    warning->setObjectName(QStringLiteral("warning"));
    ApplyWarningColour(warning);
    // The frame hugs the warning, as in the page's design, so the line fits beside the picture.
    const DialogUnits units(font());
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(units.X(4), units.Y(4), units.X(4), units.Y(4));
    boxLayout->addWidget(warning);

    output_->setChecked(context_.record.protocolOutput);
    connect(output_, &QCheckBox::toggled, this,
            [this](bool checked) { context_.record.protocolOutput = checked; });

    frame->ContentArea()->addWidget(box);
    frame->ContentArea()->addWidget(output_);
    frame->ContentArea()->addStretch(1);
    (new QVBoxLayout(this))->addWidget(frame);

    TrackExchanges(*runner_);
    connect(runner_, &ProcedureRunner::finished, this, &CCompletionPage::Ended);
    connect(runner_, &ProcedureRunner::worked, this, [this] {
        if (progress_) {
            progress_->Step();
        }
    });
}

CCompletionPage::~CCompletionPage() = default;

bool CCompletionPage::OnWizardFinish() {
    if (runner_->Running()) {
        return false;
    }
    FinishWork work{context_.record, context_.results, context_.signalStates, context_.protocol,
                    context_.progress};
    if (JournalDelivery* journal = context_.journal) {
        // On the work thread, while Finish keeps the verification to itself.
        work.journal = [journal, this](const FinishedProtocol& written) {
            return journal->DeliverFinished(context_.record, context_.signalStates,
                                            context_.results, written.moment, written.protocol,
                                            written.protocolBytes, written.recordText);
        };
    }
    finish_ = std::make_unique<FinishProcedure>(work, context_.prompts);
    decided_.reset();
    deciding_ = true;
    if (context_.work) {
        OpenProgress();
    }
    runner_->Run(*finish_);
    deciding_ = false;
    // Ended at once (no work thread): the sheet acts on the answer now.
    return decided_.value_or(false);
}

bool CCompletionPage::RecordInUse() const {
    return runner_->Running();
}

void CCompletionPage::OpenProgress() {
    progress_ = new CProcess(QString::fromUtf8(kTextWritingProtocol), 3, this);
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    // Its Cancel is the window's: the close question, while Finish goes on.
    connect(progress_, &QDialog::rejected, this, [this] {
        progress_ = nullptr;
        if (QWidget* top = window(); top != this) {
            if (auto* sheet = qobject_cast<QDialog*>(top)) {
                sheet->reject();
            }
        }
        // "Нет": Finish goes on, and shows that it does.
        if (runner_->Running() && !runner_->Stopping()) {
            const int done = finish_->Progress();
            OpenProgress();
            for (int step = 1; step < done; ++step) {
                progress_->Step();
            }
        }
    });
    progress_->open();
}

void CCompletionPage::CloseProgress() {
    if (CProcess* progress = std::exchange(progress_, nullptr)) {
        progress->blockSignals(true);
        progress->accept();
    }
}

void CCompletionPage::Ended(bool succeeded) {
    CloseProgress();
    const bool close = succeeded && finish_ && finish_->End() == FinishEnd::Close;
    if (deciding_) {
        decided_ = close;
        return;
    }
    // Stopped by a confirmed close: the close follows by itself.
    if (succeeded) {
        emit finishDecided(close);
    }
}

}  // namespace tesmar
