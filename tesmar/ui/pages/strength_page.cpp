/*
 * Shows the steps of the insulation strength test and one check box for its outcome. The box
 * starts from context_.results.strengthPassed and writes each change straight back, so the stored
 * value follows the screen without waiting for Next. OnWizardNext then runs CheckStrength on the
 * results, and Report gives the wizard its verdict.
 */
#include "tesmar/ui/pages/strength_page.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "tesmar/resources/artwork.h"
#include "tesmar/ui/pages/check_report.h"
#include "tesmar/ui/pages/wrapped_label.h"
#include "tesmar/ui/widgets/title_underline.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"

namespace tesmar {

namespace {

// The numbers are part of the texts and the order is the order of work: steps 1 to 4 form the
// contacts that steps 5 and 6 put under voltage.
constexpr const char* kStrengthInstructions[] = {
    "1. Объедините \"фазу\" и \"ноль\" клеммной колодки блока питания, образовав контакт К0.",
    "2. Объедините попарно контакты входных колодок  фаз А, В и С и соедините их вместе, "
    "образовав контакт К1.",
    "3. Соедините контакты клеммной колодки блока сигнализации, образовав контакт К2.",
    "4. Соедините контакты  защитного и рабочего заземления, образовав контакт \"земля\".",
    "5. Подайте испытательное напряжение  3,25 кВ между контактами К1 и К0 удерживайте его к "
    "течении минуты. Снимите напряжение.",
    "6. Подайте испытательное напряжение 3,25 кВ между контактами К0, К1 и К2 объединенными "
    "вместе и контактом \"земля\" и удерживайте его в течении минуты. Снимите напряжение.",
};

}  // namespace

CPage5::CPage5(WizardContext& context, QWidget* parent)
    : WizardPage(parent),
      context_(context),
      withstood_(new QCheckBox(QStringLiteral("Прибор выдержал испытания"), this)) {
    auto* frame = new WizardPageFrame(QStringLiteral("Проверка электрической прочности изоляции"),
                                      {QString::fromUtf8(artwork::kInsulationPicture)}, this);
    auto* content = frame->ContentArea();
    AddInstructions(content, kStrengthInstructions, this);
    // The line separates the instructions from the answer the operator has to give.
    content->addWidget(new CMyLine(this));
    content->addWidget(withstood_);
    content->addStretch(1);
    // The protocol reads the box as it stands; it starts as entered before, when a verification
    // is carried on.
    withstood_->setChecked(context_.results.strengthPassed);
    // The connection is made after the box is set, so restoring the stored answer does not write
    // it back.
    connect(withstood_, &QCheckBox::toggled, this,
            [this](bool checked) { context_.results.strengthPassed = checked; });
    (new QVBoxLayout(this))->addWidget(frame);
}

NextVerdict CPage5::OnWizardNext() {
    // Nothing is copied from the box here, because the toggled handler has already stored its
    // state.
    return Report(CheckStrength(context_.results), context_.prompts);
}

}  // namespace tesmar
