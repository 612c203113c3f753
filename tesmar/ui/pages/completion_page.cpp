#include "tesmar/ui/pages/completion_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "tesmar/checks/completion.h"
#include "tesmar/resources/artwork.h"
#include "tesmar/ui/widgets/dialog_units.h"
#include "tesmar/ui/widgets/warning_text.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"

namespace tesmar {

CCompletionPage::CCompletionPage(WizardContext& context, QWidget* parent)
    : WizardPage(parent),
      context_(context),
      output_(new QCheckBox(QStringLiteral("Вывести протокол поверки"), this)) {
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
}

bool CCompletionPage::OnWizardFinish() {
    FinishWork work{context_.record, context_.results, context_.signalStates, context_.protocol,
                    context_.progress};
    if (JournalDelivery* journal = context_.journal) {
        work.journal = [journal](const std::filesystem::path& protocol) {
            return journal->DeliverFinished(protocol);
        };
    }
    return FinishVerification(work, context_.prompts) == FinishEnd::Close;
}

}  // namespace tesmar
