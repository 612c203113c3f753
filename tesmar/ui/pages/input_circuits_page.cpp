/*
 * Collects three resistances and three capacitances, one pair for each pair of input contacts, and
 * checks them on Next. The constructor fills the fields from the shared results, and OnWizardNext
 * writes them back before the check, so the texts pass unchanged as strings in both directions.
 * Both methods depend on the same field layout: resistances at 0 to 2, capacitances at 3 to 5.
 */
#include "tesmar/ui/pages/input_circuits_page.h"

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

constexpr const char* kInstructions[] = {
    "1. Измерьте с помощью мегомметра сопротивление между контактами К0 и К1, К2 и К3, К4 и К5 "
    "измерительных входов регистратора, результат занесите в таблицу.",
    "2. Измерьте емкость между контактами К0 и К1, К2 и К3, К4 и К5 измерительных цепей при "
    "помощи измерителя емкости, результат занесите в таблицу.",
};
// Row labels, in the order of the entries in both result arrays.
constexpr const char* kContacts[] = {"К0 и К1", "К2 и К3", "К4 и К5"};

}  // namespace

CPage4::CPage4(WizardContext& context, QWidget* parent) : WizardPage(parent), context_(context) {
    auto* frame = new WizardPageFrame(QStringLiteral("Проверка параметров входных цепей"),
                                      {QString::fromUtf8(artwork::kInputCircuitsPicture)}, this);
    auto* content = frame->ContentArea();
    AddInstructions(content, kInstructions, this);
    auto* table = new QGridLayout;
    table->addWidget(new QLabel(QStringLiteral("Контакты"), this), 0, 0, Qt::AlignCenter);
    table->addWidget(new QLabel(QStringLiteral("Сопротивление, кОм"), this), 0, 1, Qt::AlignCenter);
    table->addWidget(new QLabel(QStringLiteral("Емкость, пФ"), this), 0, 2, Qt::AlignCenter);
    const auto& results = context_.results;
    for (int row = 0; row < 3; ++row) {
        const auto r = static_cast<std::size_t>(row);
        fields_[r] = NewDigitField(this);
        // Both fields of a table row are 3 apart: row 1, for К2 и К3, uses fields 1 and 4.
        fields_[r + 3] = NewDigitField(this);
        // Shows values already held in the results, so they needn't be typed again.
        fields_[r]->setText(QString::fromStdString(results.inputResistance[r]));
        fields_[r + 3]->setText(QString::fromStdString(results.inputCapacitance[r]));
        table->addWidget(new QLabel(QString::fromUtf8(kContacts[row]), this), row + 1, 0);
        table->addWidget(fields_[r], row + 1, 1);
        table->addWidget(fields_[r + 3], row + 1, 2);
    }
    // Tab goes through all resistances, then all capacitances, as the instructions measure them.
    for (std::size_t i = 1; i < fields_.size(); ++i) {
        setTabOrder(fields_[i - 1], fields_[i]);
    }
    // The table stands apart from the instructions above it.
    content->addSpacing(content->spacing());
    content->addLayout(table);
    content->addStretch(1);
    (new QVBoxLayout(this))->addWidget(frame);
}

NextVerdict CPage4::OnWizardNext() {
    // Stored before the check, so what was typed is kept even when the page stays. A blank field
    // is stored as an empty string.
    for (std::size_t i = 0; i < 3; ++i) {
        context_.results.inputResistance[i] = fields_[i]->text().toStdString();
        context_.results.inputCapacitance[i] = fields_[i + 3]->text().toStdString();
    }
    // Same order as fields_, all resistances first and then all capacitances, not row by row as
    // the table shows them.
    const std::array<QWidget*, 6> focus{fields_[0], fields_[1], fields_[2],
                                        fields_[3], fields_[4], fields_[5]};
    return Report(CheckInputCircuits(context_.results), context_.prompts, focus);
}

}  // namespace tesmar
