#pragma once

// Entries an operator makes on the pages that need no recorder (the manual checks and the
// instruments) on a verification where every check passes.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include "tesmar/ui/pages/input_circuits_page.h"
#include "tesmar/ui/pages/inspection_page.h"
#include "tesmar/ui/pages/instruments_page.h"
#include "tesmar/ui/pages/insulation_page.h"
#include "tesmar/ui/pages/strength_page.h"

namespace tesmar::testing {

// Fills `page` when it is one of those pages; any other page is left alone.
inline void FillOperatorEntries(QWidget* page) {
    if (auto* inspection = qobject_cast<CPage2*>(page)) {
        inspection->YesButton()->setChecked(true);
    } else if (auto* insulation = qobject_cast<CPage3*>(page)) {
        for (QLineEdit* field : insulation->Fields()) {
            field->setText("100");
        }
    } else if (auto* strength = qobject_cast<CPage5*>(page)) {
        strength->WithstoodBox()->setChecked(true);
    } else if (auto* inputs = qobject_cast<CPage4*>(page)) {
        for (std::size_t i = 0; i < inputs->Fields().size(); ++i) {
            inputs->Fields()[i]->setText(i < 3 ? "800" : "150");
        }
    } else if (auto* instruments = qobject_cast<CPage11*>(page)) {
        const char* rows[][3] = {{"Калибратор Ресурс-К2М № 123", "12.03.2026 № 4512", "1 год"},
                                 {"Мегаомметр Ф4102/2-1М № 77", "05.02.2026 № 311", "1 год"}};
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 3; ++column) {
                instruments->Table()->topLevelItem(row)->setText(column + 1, rows[row][column]);
            }
        }
        instruments->NameField()->setEditText(rows[0][0]);
        instruments->LastCheckField()->setEditText(rows[0][1]);
        instruments->IntervalField()->setEditText(rows[0][2]);
    }
}

}  // namespace tesmar::testing
