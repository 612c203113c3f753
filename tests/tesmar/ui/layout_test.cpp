// Every page of the wizard and every dialog, at the wizard's own size with the DejaVu fonts a
// fresh machine has: no text cut off, no control outside its page or on another, no short list
// hiding rows, no drop-down opening taller than the screen. A new page or dialog is one row.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <functional>
#include <memory>

#include "tesmar/ui/widgets/measure_result_dialog.h"
#include "tesmar/ui/widgets/password_dialog.h"
#include "tesmar/ui/widgets/progress_dialog.h"
#include "tesmar/ui/widgets/serial_number_dialog.h"
#include "tesmar/ui/widgets/signal_list.h"
#include "tests/support/widget_fit.h"
#include "tests/tesmar/ui/sample_entries.h"

namespace tesmar {
namespace {

using bench::testing::BrokenPhrases;
using bench::testing::BrokenWords;
using bench::testing::LayoutProblems;
using bench::testing::OffScreen;

// What a row opens: the window to check, kept alive by the harness or by `owned`.
struct Opened {
    QWidget* window = nullptr;
    std::unique_ptr<QWidget> owned;
};

struct LayoutCase {
    const char* name;
    std::function<Opened(testing::SheetHarness&)> open;
    // Phrases a line break must not split.
    std::vector<const char*> keptTogether = {};
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

// The page of a wizard index, reached as an operator reaches it, in the wizard's window.
std::function<Opened(testing::SheetHarness&)> Page(int index) {
    return [index](testing::SheetHarness& h) -> Opened {
        if (!h.sheet->Open() || !testing::WalkTo(h, index)) {
            return {};
        }
        return {h.sheet->Page(index), nullptr};
    };
}

template <typename Dialog, typename... Args>
std::function<Opened(testing::SheetHarness&)> DialogOf(Args... args) {
    return [=](testing::SheetHarness&) -> Opened {
        auto dialog = std::make_unique<Dialog>(args...);
        dialog->show();
        return {dialog.get(), std::move(dialog)};
    };
}

// The instruments page when the profile remembers a name longer than the field.
Opened InstrumentsWithLongHistory(testing::SheetHarness& h) {
    h.profile.values["Tool1"] =
        "Калибратор переменного тока трехфазный Ресурс-К2М, зав. № 123456, с комплектом кабелей";
    h.profile.values["ToolLastCheck1"] =
        "12.03.2026, свидетельство о поверке № С-ВЯ/12-03-2026/123456789 ФБУ Нижегородский ЦСМ";
    Opened opened = Page(kInstrumentsPage)(h);
    if (auto* page = qobject_cast<CPage11*>(opened.window)) {
        // Picked from the drop-downs, as the operator does.
        for (QComboBox* field : {page->NameField(), page->LastCheckField()}) {
            field->showPopup();
            field->view()->setCurrentIndex(field->model()->index(0, 0));
            QTest::keyClick(field->view(), Qt::Key_Return);
        }
    }
    return opened;
}

// The serial-number dialog after a text that is not a number, its standard message answered.
Opened SerialNumberRefusingText(testing::SheetHarness&) {
    auto dialog = std::make_unique<CSerialNum>();
    dialog->show();
    QTimer::singleShot(0, [] {
        if (QWidget* message = QApplication::activeModalWidget()) {
            message->close();
        }
    });
    dialog->findChild<QLineEdit*>(QStringLiteral("serialNumber"))->setText("12x");
    return {dialog.get(), std::move(dialog)};
}

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {
protected:
    static void SetUpTestSuite() {
        const QString missing = bench::testing::UseDejaVuFonts();
        ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    }
};

TEST_P(LayoutTest, ShowsEveryControlAndTheWholeOfEveryText) {
    testing::SheetHarness h;
    Opened opened = GetParam().open(h);
    ASSERT_NE(opened.window, nullptr) << "the row's window did not open";
    QApplication::processEvents();
    QStringList problems = LayoutProblems(opened.window);
    for (const char* phrase : GetParam().keptTogether) {
        problems << BrokenPhrases(opened.window, QString::fromUtf8(phrase));
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

// The result window joins as a dialog row.
INSTANTIATE_TEST_SUITE_P(
    WizardPagesAndDialogs, LayoutTest,
    ::testing::Values(
        LayoutCase{"intro", Page(kIntroPage), {"\"Квирта ВМ7.14\""}},
        LayoutCase{"climate", Page(kClimatePage)}, LayoutCase{"inspection", Page(kInspectionPage)},
        LayoutCase{"insulation", Page(kInsulationPage)},
        LayoutCase{"strength", Page(kStrengthPage)},
        LayoutCase{"inputCircuits", Page(kInputCircuitsPage)},
        LayoutCase{"connection", Page(kConnectionPage)}, LayoutCase{"clock", Page(kClockPage)},
        LayoutCase{"triangle", Page(kTrianglePage)}, LayoutCase{"star", Page(kStarPage)},
        LayoutCase{"dips", Page(kDipsPage)}, LayoutCase{"instruments", Page(kInstrumentsPage)},
        LayoutCase{"instrumentsLongHistory", InstrumentsWithLongHistory},
        LayoutCase{"completion", Page(kCompletionPage)},
        LayoutCase{"password", DialogOf<CPassword>()},
        LayoutCase{"serialNumber", DialogOf<CSerialNum>()},
        LayoutCase{"serialNumberNotANumber", SerialNumberRefusingText},
        LayoutCase{"progress", DialogOf<CProcess>(QStringLiteral("Идет измерение..."), 60)}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(WizardSizeTest, StaysTheSameFromTheFirstPageToTheLast) {
    testing::SheetHarness h;
    ASSERT_TRUE(h.sheet->Open());
    QApplication::processEvents();
    const QSize first = h.sheet->size();
    for (int index = 1; index < kPageCount; ++index) {
        ASSERT_TRUE(testing::WalkTo(h, index)) << "the walk stopped at " << h.sheet->CurrentIndex();
        QApplication::processEvents();
        EXPECT_EQ(h.sheet->size(), first) << "page " << index;
    }
}

// The measurement pages: the signal list stands under the diagram, as wide as it, and leaves
// the rest of the page to the title, the instructions and the calibrator settings.
TEST(MeasurementPageColumnsTest, SignalListIsAsWideAsTheDiagram) {
    for (int index : {kTrianglePage, kStarPage, kDipsPage}) {
        testing::SheetHarness h;
        ASSERT_TRUE(h.sheet->Open());
        ASSERT_TRUE(testing::WalkTo(h, index));
        QApplication::processEvents();
        const QWidget* page = h.sheet->Page(index);
        const auto* diagram = page->findChild<QLabel*>(QStringLiteral("picture"));
        const auto* list = page->findChild<SignalList*>();
        ASSERT_TRUE(diagram && list);
        EXPECT_EQ(list->width(), diagram->width()) << "page " << index;
    }
}

// The result window on the screen the test runs on. CTest runs these cases once more on a
// 1366 x 768 screen at 1.5 scale and at 120 dpi (TESMAR_TEST_SCREEN names that screen, so a run
// that did not get it fails rather than checking another one).
class ResultWindowTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        const QString missing = bench::testing::UseDejaVuFonts();
        ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    }
};

// The screen as the program sees it: its size in the program's pixels and their scale.
std::string ScreenName(const QScreen& screen) {
    return QString("%1x%2 at scale %3")
        .arg(screen.size().width())
        .arg(screen.size().height())
        .arg(screen.devicePixelRatio())
        .toStdString();
}

TEST_P(ResultWindowTest, FitsTheScreenWithWordsWholeAndNoNeedlessScrollBar) {
    const QScreen& screen = *QGuiApplication::primaryScreen();
    if (const QByteArray wanted = qgetenv("TESMAR_TEST_SCREEN"); !wanted.isEmpty()) {
        ASSERT_EQ(ScreenName(screen), wanted.toStdString());
    }
    // Opened over the wizard, as from a measurement page.
    testing::SheetHarness h;
    ASSERT_TRUE(h.sheet->Open());
    CMeasureResultDlg window(h.record, GetParam(), h.sheet.get());
    window.show();
    QApplication::processEvents();
    SCOPED_TRACE(ScreenName(screen));
    EXPECT_EQ(OffScreen(&window).toStdString(), "");
    EXPECT_TRUE(window.View()->verticalScrollBar()->maximum() > 0 ||
                window.View()->document()->size().height() <= window.View()->viewport()->height())
        << "the document scrolls inside the window";
    const QStringList broken = BrokenWords(*window.View()->document());
    EXPECT_TRUE(broken.isEmpty()) << broken.join("\n").toStdString();
    EXPECT_EQ(window.View()->horizontalScrollBar()->maximum(), 0)
        << "document " << window.View()->document()->size().width() << " px in a view of "
        << window.View()->viewport()->width();
}

// Deviation, frequency and harmonics; with unbalance; a dip; an overvoltage.
INSTANTIATE_TEST_SUITE_P(Signals, ResultWindowTest, ::testing::Values(0, 12, 18, 23));

}  // namespace
}  // namespace tesmar
