/*
 * Lets the operator choose the kind of verification from a two-item list. The constructor shows
 * the kind held in context_.record, and the choice goes back to the record through ChooseKind when
 * Next is pressed; this page does not hold the operator up with a check.
 */
#include "tesmar/ui/pages/intro_page.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "tesmar/checks/manual_checks.h"
#include "tesmar/resources/artwork.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"

namespace tesmar {

CIntroPage::CIntroPage(WizardContext& context, QWidget* parent)
    : WizardPage(parent), context_(context), kind_(new QComboBox(this)) {
    auto* frame = new WizardPageFrame(
        QStringLiteral("Поверка регистраторов показателей качества электрической энергии "
                       "\"Квирта\u00A0ВМ7.14\""),
        {QString::fromUtf8(artwork::kIntroPicture), {73, 89}, 80}, this);
    // The product's name stays on one line (a no-break space inside it).
    frame->Title()->setAlignment(Qt::AlignCenter);
    kind_->setObjectName(QStringLiteral("kind"));
    // The item order must match the numeric values of record.kind, since the index is used as the
    // value in both directions: kind 1 shows the second item, and choosing that item hands 1 to
    // ChooseKind.
    kind_->addItems({QStringLiteral("Первичная поверка"), QStringLiteral("Периодическая поверка")});
    kind_->setCurrentIndex(static_cast<int>(context_.record.kind));
    frame->ContentArea()->addSpacing(24);
    frame->ContentArea()->addWidget(kind_);
    frame->ContentArea()->addStretch(1);
    (new QVBoxLayout(this))->addWidget(frame);
}

NextVerdict CIntroPage::OnWizardNext() {
    ChooseKind(context_.record, kind_->currentIndex());
    return NextVerdict::Pass;
}

}  // namespace tesmar
