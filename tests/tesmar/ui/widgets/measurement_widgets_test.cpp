/*
 * Checks the widgets that show measurements: the list of a page's signals, the HTML view of a
 * signal's description and the dialog with its results. The list works with rows of its own page,
 * while the state table, the emitted signals and the dialog use one zero-based signal index
 * running across the pages, and many of the expected numbers come from converting between the two.
 * Double clicks are sent as synthetic mouse events, and signal spies record what the list emits.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "tesmar/ui/widgets/html_view.h"
#include "tesmar/ui/widgets/measure_result_dialog.h"
#include "tesmar/ui/widgets/signal_list.h"
#include "tests/tesmar/ui/widgets/double_click.h"

namespace tesmar {
namespace {

// `item` is a row of the list, not a signal index.
void DoubleClick(SignalList& list, int item) {
    testing::DoubleClickRow(list, item);
}

TEST(SignalListTest, NamesThePageSignalsAndStartsUntestedOnTheFirst) {
    // The pages follow one another in a single numbering: 6 + 12 + 8 = 26 signals. Triangle rows
    // begin at index 0, star rows at 6 and dips rows at 18, while the captions count from 1, so
    // star row 0 is index 6 and reads "Сигнал 7".
    const struct {
        SignalPage page;
        int count;
        const char* first;
        const char* last;
    } pages[] = {{SignalPage::Triangle, 6, "Сигнал 1", "Сигнал 6"},
                 {SignalPage::Star, 12, "Сигнал 7", "Сигнал 18"},
                 {SignalPage::Dips, 8, "Сигнал 19", "Сигнал 26"}};
    for (const auto& p : pages) {
        SignalList list(p.page);
        ASSERT_EQ(list.count(), p.count);
        EXPECT_EQ(list.item(0)->text(), QString::fromUtf8(p.first));
        EXPECT_EQ(list.item(p.count - 1)->text(), QString::fromUtf8(p.last));
        EXPECT_EQ(list.currentRow(), 0);
        for (int item = 0; item < p.count; ++item) {
            EXPECT_EQ(list.State(item), SignalState::NotTested);
            EXPECT_FALSE(list.item(item)->icon().isNull());
        }
    }
}

TEST(SignalListTest, ShowsThePagesStatesAndStartsAtTheFirstItemForAnotherRecorder) {
    SignalList list(SignalPage::Star);
    list.show();
    SignalStateTable states;
    states.SetState(9, SignalState::Passed);   // star item 3
    states.SetState(17, SignalState::Failed);  // star item 11
    states.SetState(18, SignalState::Passed);  // a dips signal: not on this page
    // The second argument tells recorders apart: 100 again keeps the selected row, and 200 further
    // down moves it back to the first.
    list.ShowStates(states, 100);
    list.setCurrentRow(11);
    EXPECT_EQ(list.State(3), SignalState::Passed);
    EXPECT_EQ(list.State(11), SignalState::Failed);
    EXPECT_EQ(list.State(0), SignalState::NotTested);
    // Row 12 is one past the star page's last row. Index 18, set to passed above, would fall there
    // (18 - 6), so this shows that a neighbouring page's state does not leak in and that a row out
    // of range reads as untested.
    EXPECT_EQ(list.State(12), SignalState::NotTested);

    list.ShowStates(states, 100);
    EXPECT_EQ(list.currentRow(), 11) << "the same recorder keeps the selection";

    // The table is cleared before the other recorder is shown, so the untested states come from
    // the table; the change of recorder accounts for the selection.
    states.ResetStates();
    list.ShowStates(states, 200);
    for (int item = 0; item < list.count(); ++item) {
        EXPECT_EQ(list.State(item), SignalState::NotTested) << item;
    }
    EXPECT_EQ(list.currentRow(), 0);
    // Qt keeps the current row and the selection separately, so both are checked.
    EXPECT_TRUE(list.item(0)->isSelected());
}

TEST(SignalListTest, SelectionNamesTheSignalOfTheItem) {
    SignalList list(SignalPage::Star);
    QSignalSpy chosen(&list, &SignalList::signalChosen);
    // The list already stands on row 0, so another row is needed to cause a change. Star row 4 is
    // index 6 + 4 = 10.
    list.setCurrentRow(4);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 10);
    EXPECT_EQ(list.CurrentSignal(), 10);
}

TEST(SignalListTest, OnlyATestedItemOpensItsResults) {
    SignalList list(SignalPage::Star);
    list.resize(200, 400);
    list.show();
    // The clicks are aimed at the rows' on-screen rectangles, so the list has to be shown and laid
    // out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy opened(&list, &SignalList::testedSignalOpened);

    DoubleClick(list, 0);
    EXPECT_EQ(opened.count(), 0) << "an untested item opens nothing";

    SignalStateTable states;
    // Indexes 6 and 7 are star rows 0 and 1. One failed and one passed, as either result counts as
    // tested.
    states.SetState(6, SignalState::Failed);
    states.SetState(7, SignalState::Passed);
    list.ShowStates(states, 1);
    DoubleClick(list, 0);
    ASSERT_EQ(opened.count(), 1);
    DoubleClick(list, 1);
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 6);
    EXPECT_EQ(opened.at(1).at(0).toInt(), 7);

    // Near the bottom of the 400-pixel list, below its twelve rows.
    testing::DoubleClickAt(list, {100, 390});
    EXPECT_EQ(opened.count(), 2) << "the empty area opens nothing";
}

// Every character of the shown document is at HTML font size 2 and no explicit size.
void ExpectAllSmall(const QTextDocument& document) {
    // Counts the runs of equally formatted text, so that an empty document cannot pass without a
    // single check.
    int fragments = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it, ++fragments) {
            const QTextCharFormat format = it.fragment().charFormat();
            // HTML size 3 is adjustment 0 in Qt, which makes size 2 equal to -1. A failed
            // assertion here leaves only this helper, and the calling test goes on.
            ASSERT_EQ(format.intProperty(QTextFormat::FontSizeAdjustment), -1)
                << it.fragment().text().toStdString();
            ASSERT_FALSE(format.hasProperty(QTextFormat::FontPointSize));
            ASSERT_FALSE(format.hasProperty(QTextFormat::FontPixelSize));
        }
    }
    EXPECT_GT(fragments, 0);
}

TEST(HtmlViewTest, ShowsEveryDescriptionSmallWhateverItsMarkupSays) {
    CHtmlCtrl view;
    view.LoadDescription(0);
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("57.74")));
    ExpectAllSmall(*view.document());

    view.LoadDescription(17);
    EXPECT_FALSE(view.toPlainText().contains(QStringLiteral("57.74")))
        << "the new description replaces the old one";
    ExpectAllSmall(*view.document());

    // Markup that asks for larger text in both ways, by font size and by style, must still come
    // out small.
    view.ShowDocument(QStringLiteral(
        "<p><font size=\"7\">big</font> <span style=\"font-size:30pt\">points</span></p>"));
    ExpectAllSmall(*view.document());

    // Signal indexes end at 25, so 26 has no description, and the view must be emptied rather than
    // keep the previous text.
    view.LoadDescription(26);
    EXPECT_TRUE(view.toPlainText().isEmpty());
}

TEST(HtmlViewTest, OpensNoContextMenu) {
    CHtmlCtrl view;
    EXPECT_EQ(view.contextMenuPolicy(), Qt::NoContextMenu);
}

TEST(MeasureResultDialogTest, TitleIconAndResizableWindowWithoutMenu) {
    VerificationRecord record;
    // The first and last signals: index 0 is titled 1 and index 25 is titled 26.
    for (const auto& [signal, title] : {std::pair{0, "Сигнал №1"}, std::pair{25, "Сигнал №26"}}) {
        CMeasureResultDlg dialog(record, signal);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(title));
        EXPECT_EQ(dialog.Signal(), signal);
        EXPECT_FALSE(dialog.windowIcon().isNull());
        EXPECT_TRUE(dialog.isSizeGripEnabled());
        EXPECT_EQ(dialog.View()->contextMenuPolicy(), Qt::NoContextMenu);
    }
}

TEST(MeasureResultDialogTest, ShowsTheSignalsTablesInTheResultPage) {
    VerificationRecord record;
    // Index 12 lies on the star page. The record is left as constructed, yet both table headings
    // must appear.
    CMeasureResultDlg voltage(record, 12);
    const QString text = voltage.View()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Отклонение действующего значения напряжения")));
    EXPECT_TRUE(text.contains(QStringLiteral("Коэффициенты несимметрии")));

    // Index 18 is the first dips signal; with nothing recorded its page shows the no-data text.
    CMeasureResultDlg dip(record, 18);
    EXPECT_TRUE(dip.View()->toPlainText().contains(QStringLiteral("Нет даных")));
}

}  // namespace
}  // namespace tesmar
