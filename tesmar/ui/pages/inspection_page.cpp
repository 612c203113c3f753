/*
 * Shows the inspection statement with a No and a Yes button and keeps the answer in
 * context_.results.inspectionConfirmed. The constructor puts the stored answer on the buttons and
 * then writes later changes back at once, so nothing has to be collected on Next. OnWizardNext
 * runs CheckInspection on the stored results, and Report turns the outcome into the wizard's
 * verdict.
 */
#include "tesmar/ui/pages/inspection_page.h"

#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "tesmar/resources/artwork.h"
#include "tesmar/ui/pages/check_report.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"

namespace tesmar {

namespace {

constexpr const char* kStatement =
    "Регистратор и комплектующие изделия не имеют видимых\nвнешних повреждений корпуса и "
    "органов управления.\n\nВнутри прибора нет незакрепленных предметов.\n\nИзоляция не имеет "
    "трещин, обугливания и других повреждений.\n\nМаркировка аппаратуры, комплектующих изделий "
    "и кабелей легко\nчитается и не имеет повреждений.";

}  // namespace

// Both buttons share a parent, so Qt unchecks one when the other is checked, and listening to yes_
// alone covers both answers: choosing no_ makes yes_ report false. The stored answer is set before
// the connection exists, so restoring it writes nothing back.
CPage2::CPage2(WizardContext& context, QWidget* parent)
    : WizardPage(parent),
      context_(context),
      no_(new QRadioButton(QStringLiteral("Нет, я не подтверждаю это"), this)),
      yes_(new QRadioButton(QStringLiteral("Да, я  подтверждаю это"), this)) {
    auto* frame = new WizardPageFrame(QStringLiteral("Внешний осмотр"),
                                      {QString::fromUtf8(artwork::kInspectionPicture)}, this);
    auto* statement = new QTextEdit(this);
    statement->setReadOnly(true);
    statement->setPlainText(QString::fromUtf8(kStatement));
    // The answer starts as entered before, when a verification is carried on.
    (context_.results.inspectionConfirmed ? yes_ : no_)->setChecked(true);
    // The protocol reads the answer as the buttons show it.
    connect(yes_, &QRadioButton::toggled, this,
            [this](bool checked) { context_.results.inspectionConfirmed = checked; });

    auto* content = frame->ContentArea();
    content->addWidget(statement, 1);
    content->addWidget(no_);
    content->addWidget(yes_);
    (new QVBoxLayout(this))->addWidget(frame);
}

NextVerdict CPage2::OnWizardNext() {
    return Report(CheckInspection(context_.results), context_.prompts);
}

}  // namespace tesmar
