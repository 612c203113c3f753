// Writes a picture of every wizard page, as an operator walking a primary verification sees
// it, into the folder given (docs/screenshots by default). Runs offscreen over test doubles.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <cstdio>
#include <functional>

#include "tesmar/ui/pages/measurement_page.h"
#include "tesmar/ui/widgets/measure_result_dialog.h"
#include "tesmar/ui/widgets/signal_list.h"
#include "tests/support/measured_readings.h"
#include "tests/support/widget_fit.h"
#include "tests/tesmar/ui/dips_screenshots.h"
#include "tests/tesmar/ui/sample_entries.h"

namespace {

using namespace tesmar;

// Indexed by page number, so the order must follow the wizard's pages. A page added without a name
// here would leave a null pointer at the end of the array.
constexpr const char* kNames[kPageCount] = {
    "00-intro",  "01-climate",     "02-inspection", "03-insulation", "04-strength",
    "05-inputs", "06-connection",  "07-clock",      "08-triangle",   "09-star",
    "10-dips",   "11-instruments", "12-completion"};

// Keeps the event loop turning, since runs advance only through events, and gives up after 20
// seconds. The condition is tested before any event is handled, so one that already holds returns
// at once.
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
    // Starts a run on a list row and returns while it is still going. The readings are served by
    // signal index, which SignalOf gets from the row. A nonzero register is moved 300 off its
    // nominal value so that the signal fails; 0 spoils nothing.
    const auto measure = [&](int item, int spoiledRegister) {
        testing::ServeNominalReadings(h.recorder, page->List()->SignalOf(item));
        if (spoiledRegister) {
            h.recorder.registers[spoiledRegister] += 300;
        }
        page->List()->setCurrentRow(item);
        page->StartButton()->click();
    };
    measure(0, 0);
    // Relies on the dialog being up when the start click returns; otherwise this would hold before
    // the run had begun.
    const auto runEnded = [&] { return page->Progress() == nullptr; };
    WaitUntil(runEnded);
    measure(1, testing::MainBlockRegister(8));
    WaitUntil(runEnded);
    measure(2, 0);
    // The third run has to be caught midway, and the null test covers a dialog that is already
    // gone.
    if (!WaitUntil([&] { return page->Progress() && page->Progress()->Position() >= 24; })) {
        return false;
    }
    // Grabbing the sheet leaves out the dialog, which is a window of its own, so it is grabbed
    // separately and painted over the middle. With a sheet 800 wide and a dialog 300 wide it
    // starts at x = 250. The inner block ends the painter before the picture is saved.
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
    // A harness of its own, so these measurements start from a fresh record and not from the one
    // filled on the main walk.
    testing::SheetHarness h;
    h.record.serialNumber = 9;
    h.prompts.passwords = {h.recorder.password};
    h.clock.timerSpeedUp = 100;
    if (!h.sheet->Open()) {
        return false;
    }
    if (!WalkTo(h, kTrianglePage) ||

        !MeasurementPictures(h, kTrianglePage, folder, "08-triangle-running",
                             "08-triangle-results")) {
        return false;
    }
    // Index 1 is the triangle signal spoiled just above; the window reads its results from the
    // record, so it can only be pictured after those runs.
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
    // Has to come before QApplication is constructed, because Qt picks its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The fonts a fresh machine has, as the layout test uses them.
    if (const QString missing = bench::testing::UseDejaVuFonts(); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : "docs/screenshots";
    // Creates missing parent folders too; if that fails, the first picture that cannot be written
    // ends the program.
    QDir().mkpath(folder);

    testing::SheetHarness h;
    h.record.serialNumber = 9;
    if (!h.sheet->Open()) {
        return 1;
    }
    for (int index = 0; index < kPageCount; ++index) {
        // Catches a page that did not let Next through: if page 3 holds the walk, the round for
        // index 4 still finds page 3 and reports it, so no picture is saved under the wrong name.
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
        // Runs after the plain picture of the page is saved, as the recording changes what the
        // page shows.
        if (index == kDipsPage && !testing::ShootDipsPageAtWork(h, folder)) {
            std::fprintf(stderr, "the dips page did not work as shown\n");
            return 1;
        }
        h.sheet->NextButton()->click();
    }
    return MeasurementPictures(folder) ? 0 : 1;
}
