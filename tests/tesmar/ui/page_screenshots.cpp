// Writes a picture of every wizard page, as an operator walking a primary verification sees
// it, into the folder given (docs/screenshots by default). Runs offscreen over test doubles.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <cstdio>

#include "tesmar/ui/pages/input_circuits_page.h"
#include "tesmar/ui/pages/inspection_page.h"
#include "tesmar/ui/pages/instruments_page.h"
#include "tesmar/ui/pages/insulation_page.h"
#include "tesmar/ui/pages/strength_page.h"
#include "tests/tesmar/ui/dips_screenshots.h"
#include "tests/tesmar/ui/sheet_harness.h"

namespace {

using namespace tesmar;

constexpr const char* kNames[kPageCount] = {
    "00-intro",  "01-climate",     "02-inspection", "03-insulation", "04-strength",
    "05-inputs", "06-connection",  "07-clock",      "08-triangle",   "09-star",
    "10-dips",   "11-instruments", "12-completion"};

// Sample entries, so the pictures show a page in use.
void Fill(testing::SheetHarness& h, int index) {
    if (auto* page = h.Current<CPage2>(); page && index == kInspectionPage) {
        page->YesButton()->setChecked(true);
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

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : "docs/screenshots";
    QDir().mkpath(folder);

    testing::SheetHarness h;
    h.record.serialNumber = 9;
    if (!h.sheet->Open()) {
        return 1;
    }
    h.sheet->resize(h.sheet->sizeHint().expandedTo({760, 520}));
    for (int index = 0; index < kPageCount; ++index) {
        if (h.sheet->CurrentIndex() != index) {
            std::fprintf(stderr, "the walk stopped at page %d\n", h.sheet->CurrentIndex());
            return 1;
        }
        Fill(h, index);
        const QString file = QDir(folder).filePath(QString("%1.png").arg(kNames[index]));
        if (!h.sheet->grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        if (index == kDipsPage && !testing::ShootDipsPageAtWork(h, folder)) {
            std::fprintf(stderr, "the dips page did not work as shown\n");
            return 1;
        }
        h.sheet->NextButton()->click();
    }
    return 0;
}
