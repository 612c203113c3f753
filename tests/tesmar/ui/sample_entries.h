#pragma once

// Entries an operator makes on a primary verification where every check passes, so a test or
// the screenshots can walk the wizard page by page and show the pages in use.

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
#include "tests/tesmar/ui/sheet_harness.h"

namespace tesmar::testing {

inline void FillSampleEntries(SheetHarness& h) {
    if (auto* inspection = h.Current<CPage2>()) {
        inspection->YesButton()->setChecked(true);
    } else if (auto* insulation = h.Current<CPage3>()) {
        for (QLineEdit* field : insulation->Fields()) {
            field->setText("100");
        }
    } else if (auto* strength = h.Current<CPage5>()) {
        strength->WithstoodBox()->setChecked(true);
    } else if (auto* inputs = h.Current<CPage4>()) {
        for (std::size_t i = 0; i < inputs->Fields().size(); ++i) {
            inputs->Fields()[i]->setText(i < 3 ? "800" : "150");
        }
    } else if (auto* instruments = h.Current<CPage11>()) {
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

// Fills each page and presses Next until `index` is the current page, which is filled too.
inline bool WalkTo(SheetHarness& h, int index) {
    for (int guard = 0; guard < kPageCount && h.sheet->CurrentIndex() != index; ++guard) {
        FillSampleEntries(h);
        h.sheet->NextButton()->click();
    }
    FillSampleEntries(h);
    return h.sheet->CurrentIndex() == index;
}

}  // namespace tesmar::testing
