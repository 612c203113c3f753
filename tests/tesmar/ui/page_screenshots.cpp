// Writes a picture of every wizard page, as an operator walking a primary verification sees
// it, into the folder given (docs/screenshots by default). Runs offscreen over test doubles.

#include <QApplication>
#include <QDir>
#include <cstdio>

#include "tests/support/widget_fit.h"
#include "tests/tesmar/ui/dips_screenshots.h"
#include "tests/tesmar/ui/sample_entries.h"

namespace {

using namespace tesmar;

constexpr const char* kNames[kPageCount] = {
    "00-intro",  "01-climate",     "02-inspection", "03-insulation", "04-strength",
    "05-inputs", "06-connection",  "07-clock",      "08-triangle",   "09-star",
    "10-dips",   "11-instruments", "12-completion"};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The fonts a fresh machine has, as the layout test uses them.
    if (const QString missing = bench::testing::UseDejaVuFonts(); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : "docs/screenshots";
    QDir().mkpath(folder);

    testing::SheetHarness h;
    h.record.serialNumber = 9;
    if (!h.sheet->Open()) {
        return 1;
    }
    for (int index = 0; index < kPageCount; ++index) {
        if (h.sheet->CurrentIndex() != index) {
            std::fprintf(stderr, "the walk stopped at page %d\n", h.sheet->CurrentIndex());
            return 1;
        }
        testing::FillSampleEntries(h);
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
