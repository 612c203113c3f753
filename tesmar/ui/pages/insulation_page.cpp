/*
 * Collects four insulation resistances as text and checks them when the operator presses Next. The
 * constructor fills the fields from context_.results.insulationResistance, and OnWizardNext copies
 * them back before CheckInsulation looks at the results. Between those two moments edits live in
 * the fields alone. One index ties together a row's label, its field and its stored value.
 */
#include "tesmar/ui/pages/insulation_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "tesmar/resources/artwork.h"
#include "tesmar/ui/pages/check_report.h"
#include "tesmar/ui/pages/digit_field.h"
#include "tesmar/ui/pages/wrapped_label.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"

namespace tesmar {

namespace {

// The step numbers are part of the texts, so adding or moving a step means renumbering the others.
constexpr const char* kInsulationInstructions[] = {
    "1. Объедините \"фазу\" и \"ноль\" клеммной колодки блока питания, образовав контакт K0.",
    "2. Объедините попарно контакты входных колодок фаз А, В, С и седините их вместе, образовав "
    "контакт К1.",
    "3. Соедините контакты клеммной колодки блока сигнализации, образовав контакт К2.",
    "4. Соедините контакты защитного и рабочего зазаемления, образовав контакт \"земля\"",
    "5. Измерьте мегомметром при постоянном напряжении 1000В электрическое сопротивление "
    "изоляции:",
};
// The order fixes which measurement each index of insulationResistance means; swapping two labels
// would silently relabel values already stored.
constexpr const char* kRows[] = {"\"земля\" и К0", "\"земля\" и К1", "\"земля\" и К2", "К0  и  К1"};

}  // namespace

CPage3::CPage3(WizardContext& context, QWidget* parent) : WizardPage(parent), context_(context) {
    auto* frame = new WizardPageFrame(QStringLiteral("Проверка сопротивления изоляции"),
                                      {QString::fromUtf8(artwork::kInsulationPicture)}, this);
    auto* content = frame->ContentArea();
    AddInstructions(content, kInsulationInstructions, this);
    auto* table = new QGridLayout;
    table->addWidget(new QLabel(QStringLiteral("между контактами"), this), 0, 0, Qt::AlignCenter);
    table->addWidget(new QLabel(QStringLiteral("результат, МОм"), this), 0, 1, Qt::AlignCenter);
    for (int row = 0; row < 4; ++row) {
        auto* field = NewDigitField(this);
        field->setText(QString::fromStdString(context_.results.insulationResistance[row]));
        fields_[static_cast<std::size_t>(row)] = field;
        // Grid row 0 holds the headings, so measurement 0 sits in grid row 1 and measurement 3 in
        // grid row 4.
        table->addWidget(new QLabel(QString::fromUtf8(kRows[row]), this), row + 1, 0);
        table->addWidget(field, row + 1, 1);
    }
    // The empty third column takes the spare width, which keeps labels and fields close together.
    table->setColumnStretch(2, 1);
    // The table stands apart from the instructions above it.
    content->addSpacing(content->spacing());
    content->addLayout(table);
    content->addStretch(1);
    (new QVBoxLayout(this))->addWidget(frame);
}

NextVerdict CPage3::OnWizardNext() {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // All four texts are stored before the check, so they stay in the results even when the
        // check does not pass.
        context_.results.insulationResistance[i] = fields_[i]->text().toStdString();
    }
    // An array of QLineEdit pointers does not convert to an array of QWidget pointers, so it is
    // rebuilt element by element, in the order of the stored values.
    const std::array<QWidget*, 4> focus{fields_[0], fields_[1], fields_[2], fields_[3]};
    return Report(CheckInsulation(context_.results), context_.prompts, focus);
}

}  // namespace tesmar
