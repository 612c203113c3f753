#include "tests/tesmar/ui/dips_screenshots.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "tesmar/link/recorder_registers.h"
#include "tesmar/ui/pages/dips_page.h"
#include "tesmar/ui/widgets/signal_list.h"

namespace tesmar::testing {
namespace {

constexpr std::uint32_t kNoon = 9479u * 86400 + 12 * 3600;
constexpr std::int32_t kDip = 0x4000;

bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 10000) {
        QTest::qWait(5);
    }
    return done();
}

// The sheet with the progress dialog over its middle, as the operator sees them.
QPixmap SheetWithDialog(QWidget* sheet, QWidget* dialog) {
    QPixmap picture = sheet->grab();
    QPainter painter(&picture);
    const QPixmap over = dialog->grab();
    painter.drawPixmap((picture.width() - over.width()) / 2, (picture.height() - over.height()) / 2,
                       over);
    return picture;
}

bool Run(SheetHarness& h, CPage10* page, int item, std::int32_t levelWord, int durationWord) {
    page->List()->setCurrentRow(item);
    page->StartButton()->click();
    if (!WaitFor([page] { return page->ReadButton()->isEnabled(); })) {
        return false;
    }
    h.recorder.blocks[{kBlockEventLogFirst, kEventLogOffset}] = durationWord;
    h.recorder.blocks[{kBlockEventLogFirst, kEventLogOffset + 1}] = kDip | levelWord;
    h.recorder.failures[RecorderModel::kBlockRead] = {Through(), ExceptionReply(4)};
    page->ReadButton()->click();
    return WaitFor([page, item] { return page->ItemState(item) != SignalState::NotTested; });
}

}  // namespace

bool ShootDipsPageAtWork(SheetHarness& h, const QString& folder) {
    auto* page = h.Current<CPage10>();
    if (page == nullptr) {
        return false;
    }
    h.clock.timerSpeedUp = 50;
    h.record.modbusAddress = 1;
    h.record.loggedIn = true;
    h.record.password = h.recorder.password;
    h.recorder.registers[kRegOperatingMode] = kOperatingModeSetup;
    h.recorder.registers[kRegClock] = static_cast<std::int32_t>(kNoon >> 16);
    h.recorder.registers[kRegClock + 1] = static_cast<std::int32_t>(kNoon & 0xFFFF);

    page->StartButton()->click();
    if (!WaitFor([page] { return page->Progress() && page->Progress()->Position() >= 20; }) ||
        !SheetWithDialog(h.sheet.get(), page->Progress())
             .save(QDir(folder).filePath("10-dips-wait.png"))) {
        return false;
    }
    // Signal 19 at 100 % for 10 ms passes; signal 20 measured 2 points shallow fails.
    return WaitFor([page] { return page->ReadButton()->isEnabled(); }) && Run(h, page, 0, 0, 1) &&
           Run(h, page, 1, 1210, 10) &&
           h.sheet->grab().save(QDir(folder).filePath("10-dips-results.png"));
}

}  // namespace tesmar::testing
