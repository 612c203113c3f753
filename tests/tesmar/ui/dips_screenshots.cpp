/*
 * Works the dips page through a wait and two measurements and saves two pictures on the way. Each
 * step is waited for, and a step that times out or a picture that cannot be saved ends the run
 * with false.
 */
#include "tests/tesmar/ui/dips_screenshots.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>

#include "tesmar/ui/pages/dips_page.h"
#include "tesmar/ui/widgets/signal_list.h"
#include "tests/tesmar/ui/dips_bench.h"

namespace tesmar::testing {
namespace {

// The sheet with the progress dialog over its middle, as the operator sees them.
QPixmap SheetWithDialog(QWidget* sheet, QWidget* dialog) {
    // The dialog is a window of its own, so grabbing the sheet leaves it out and it is painted
    // over the middle.
    QPixmap picture = sheet->grab();
    QPainter painter(&picture);
    const QPixmap over = dialog->grab();
    painter.drawPixmap((picture.width() - over.width()) / 2, (picture.height() - over.height()) / 2,
                       over);
    return picture;
}

// Ends when the item is no longer NotTested, so it needs an item not measured before; with an old
// result the wait would end at once.
bool Run(SheetHarness& h, CPage10* page, int item, std::int32_t levelWord, int durationWord) {
    page->List()->setCurrentRow(item);
    page->StartButton()->click();
    if (!WaitUntil([page] { return page->ReadButton()->isEnabled(); })) {
        return false;
    }
    LogOneDip(h.recorder, levelWord, durationWord);
    page->ReadButton()->click();
    return WaitUntil([page, item] { return page->List()->State(item) != SignalState::NotTested; });
}

}  // namespace

bool ShootDipsPageAtWork(SheetHarness& h, const QString& folder) {
    auto* page = h.Current<CPage10>();
    if (page == nullptr) {
        return false;
    }
    // Slower than in the page's tests, so that the dialog can be caught part of the way, from
    // position 20 of its 60.
    h.clock.timerSpeedUp = 50;
    ReadyForDips(h);

    // This recording also serves the first Run: once Read is enabled Start is disabled, so the
    // click there does nothing. Reading enables Start again for the second Run.
    page->StartButton()->click();
    if (!WaitUntil([page] { return page->Progress() && page->Progress()->Position() >= 20; }) ||
        !SheetWithDialog(h.sheet.get(), page->Progress())
             .save(QDir(folder).filePath("10-dips-wait.png"))) {
        return false;
    }
    // Signal 19 at 100 % for 10 ms passes; signal 20 measured 2 points shallow fails.
    return WaitUntil([page] { return page->ReadButton()->isEnabled(); }) && Run(h, page, 0, 0, 1) &&
           Run(h, page, 1, 1210, 10) &&
           h.sheet->grab().save(QDir(folder).filePath("10-dips-results.png"));
}

}  // namespace tesmar::testing
