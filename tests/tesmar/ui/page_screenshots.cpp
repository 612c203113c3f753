// Writes a picture of every wizard page, as an operator walking a primary verification sees
// it, into the folder given (docs/screenshots by default). Runs offscreen over test doubles.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTreeWidget>
#include <cstdio>
#include <functional>

#include "tesmar/ui/pages/input_circuits_page.h"
#include "tesmar/ui/pages/inspection_page.h"
#include "tesmar/ui/pages/instruments_page.h"
#include "tesmar/ui/pages/insulation_page.h"
#include "tesmar/ui/pages/measurement_page.h"
#include "tesmar/ui/pages/strength_page.h"
#include "tesmar/ui/widgets/measure_result_dialog.h"
#include "tesmar/ui/widgets/signal_list.h"
#include "tests/support/measured_readings.h"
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

// Goes on page by page with the sample entries until the page of `index` shows.
bool WalkTo(testing::SheetHarness& h, int index) {
    for (int guard = 0; guard < kPageCount && h.sheet->CurrentIndex() != index; ++guard) {
        Fill(h, h.sheet->CurrentIndex());
        h.sheet->NextButton()->click();
    }
    return h.sheet->CurrentIndex() == index;
}

bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > 20000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

bool Save(const QPixmap& picture, const QString& folder, const char* name) {
    const QString file = QDir(folder).filePath(QString("%1.png").arg(name));
    if (!picture.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

// A measurement page with two signals measured (one passed, one failed), then one run going on
// under its progress dialog; afterwards the page with the third result in.
bool MeasurementPictures(testing::SheetHarness& h, int index, const QString& folder,
                         const char* running, const char* finished) {
    auto* page = h.Current<MeasurementPage>();
    if (!page) {
        return false;
    }
    const auto measure = [&](int item, int spoiledRegister) {
        testing::ServeNominalReadings(h.recorder, page->List()->SignalOf(item));
        if (spoiledRegister) {
            h.recorder.registers[spoiledRegister] += 300;
        }
        page->List()->setCurrentRow(item);
        page->StartButton()->click();
    };
    measure(0, 0);
    const auto runEnded = [&] { return page->Progress() == nullptr; };
    WaitUntil(runEnded);
    measure(1, testing::MainBlockRegister(8));
    WaitUntil(runEnded);
    measure(2, 0);
    if (!WaitUntil([&] { return page->Progress() && page->Progress()->Position() >= 24; })) {
        return false;
    }
    QPixmap picture = h.sheet->grab();
    {
        const QPixmap dialog = page->Progress()->grab();
        QPainter painter(&picture);
        painter.drawPixmap((picture.width() - dialog.width()) / 2,
                           (picture.height() - dialog.height()) / 2, dialog);
    }
    if (!Save(picture, folder, running)) {
        return false;
    }
    WaitUntil(runEnded);
    return h.sheet->CurrentIndex() == index && Save(h.sheet->grab(), folder, finished);
}

// The two measurement pages at work, and the results of the failed triangle signal.
bool MeasurementPictures(const QString& folder) {
    testing::SheetHarness h;
    h.record.serialNumber = 9;
    h.prompts.passwords = {h.recorder.password};
    h.clock.timerSpeedUp = 100;
    if (!h.sheet->Open()) {
        return false;
    }
    h.sheet->resize(h.sheet->sizeHint().expandedTo({760, 520}));
    if (!WalkTo(h, kTrianglePage) ||

        !MeasurementPictures(h, kTrianglePage, folder, "08-triangle-running",
                             "08-triangle-results")) {
        return false;
    }
    CMeasureResultDlg results(h.record, 1);
    results.resize(900, 600);
    if (!Save(results.grab(), folder, "13-result-window")) {
        return false;
    }
    return WalkTo(h, kStarPage) &&
           MeasurementPictures(h, kStarPage, folder, "09-star-running", "09-star-results");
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
        h.sheet->NextButton()->click();
    }
    return MeasurementPictures(folder) ? 0 : 1;
}
