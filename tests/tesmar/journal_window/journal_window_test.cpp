/*
 * Drives the journal window as its user would, through its filter fields, table header and
 * buttons, and checks the rows, the status text and the journal that result. Every test starts
 * from a fresh bench whose journal holds serials 101 to 104, dated the 10th of January to April
 * 2026 and split between bench-1 and bench-2. The import tests first write protocol pairs into the
 * bench's folder, then follow the import through the window's signals.
 */
#include "tesmar/journal_window/journal_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "tesmar/journal_tools/entry_columns.h"
#include "tests/tesmar/journal_window/journal_window_bench.h"

namespace tesmar {
namespace {

using Serials = std::vector<std::string>;

class JournalWindowTest : public ::testing::Test {
protected:
    Serials Shown() const { return bench.Column(EntryColumn::Serial); }

    // setText does not emit editingFinished, which a line edit sends on Return or on losing the
    // focus, so the helper emits it to pass the text on as finished input.
    static void Type(QLineEdit* field, const QString& text) {
        field->setText(text);
        emit field->editingFinished();
    }

    // These cases read the window's texts in English, as an English desktop shows them.
    testing::JournalWindowBench bench{true};
};

// The filters add up, so a step that wants one filter alone must set the earlier ones back first.
// Once the verdict is back at "any", for instance, 102 and 104 are shown because of bench-2 alone.
TEST_F(JournalWindowTest, FiltersSelectEntriesFromTheJournal) {
    JournalWindow& w = *bench.window;
    EXPECT_EQ(Shown(), (Serials{"00101", "00102", "00103", "00104"}));
    EXPECT_EQ(w.Status()->text(), "4 entries");

    w.VerdictBox()->setCurrentText("failed");
    EXPECT_EQ(Shown(), (Serials{"00102", "00104"}));
    Type(w.BenchField(), "bench-2");
    w.VerdictBox()->setCurrentText("any");
    EXPECT_EQ(Shown(), (Serials{"00102", "00104"}));
    Type(w.BenchField(), "");
    w.KindBox()->setCurrentText("primary");
    EXPECT_EQ(Shown(), (Serials{"00102", "00103"}));
    w.KindBox()->setCurrentText("any");
    Type(w.FromField(), "2026-02-10");
    Type(w.ToField(), "2026-03-10");
    EXPECT_EQ(Shown(), (Serials{"00102", "00103"}));
    Type(w.ToField(), "10.03.2026");
    // An unreadable end day drops that bound alone: the start of 2026-02-10 still holds, so 104
    // comes back while 101 stays out.
    EXPECT_EQ(Shown(), (Serials{"00102", "00103", "00104"}));
    EXPECT_EQ(w.Status()->text(), "\"10.03.2026\" is not a day as YYYY-MM-DD (ignored); 3 entries");
    Type(w.FromField(), "");
    Type(w.ToField(), "");
    Type(w.SerialField(), "0104");
    EXPECT_EQ(Shown(), (Serials{"00104"}));
    Type(w.SerialField(), "1' OR '1'='1");
    EXPECT_EQ(Shown(), Serials{});
    Type(w.SerialField(), "");
    w.RegistryBox()->setCurrentText("sent");
    EXPECT_EQ(Shown(), Serials{});
    w.RegistryBox()->setCurrentText("not sent");
    EXPECT_EQ(Shown().size(), 4u);

    // The text filter narrows what is shown by any column, without asking the journal.
    QTest::keyClicks(w.TextFilter(), "BENCH-2");
    // The registry filter still stands at "not sent", which fits all four entries, so the
    // narrowing comes from the text alone; the capitals match the stored bench-2.
    EXPECT_EQ(Shown(), (Serials{"00102", "00104"}));
}

TEST_F(JournalWindowTest, SortsByTheColumnClicked) {
    JournalWindow& w = *bench.window;
    QHeaderView* header = w.Table()->horizontalHeader();
    const auto click = [&](EntryColumn column) {
        const int section = static_cast<int>(column);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, 5));
    };

    click(EntryColumn::Verdict);
    EXPECT_EQ(bench.Column(EntryColumn::Verdict),
              (Serials{"failed", "failed", "passed", "passed"}));
    click(EntryColumn::Serial);
    EXPECT_EQ(Shown(), (Serials{"00101", "00102", "00103", "00104"}));
    click(EntryColumn::Serial);
    EXPECT_EQ(Shown(), (Serials{"00104", "00103", "00102", "00101"}));
}

TEST_F(JournalWindowTest, OpensTheSelectedEntrysProtocol) {
    JournalWindow& w = *bench.window;
    EXPECT_FALSE(w.OpenButton()->isEnabled());
    // Descending order puts 104 in row 0 and 103 in row 1, where ascending order would have 102,
    // so the selected row has to be followed through the sorting.
    w.Table()->sortByColumn(static_cast<int>(EntryColumn::Serial), Qt::DescendingOrder);
    w.Table()->selectRow(1);  // 00103
    ASSERT_TRUE(w.OpenButton()->isEnabled());

    QTest::mouseClick(w.OpenButton(), Qt::LeftButton);

    ASSERT_EQ(bench.opener.opened.size(), 1u);
    const std::filesystem::path& copy = bench.opener.opened.front();
    EXPECT_EQ(copy.filename(), FinalProtocolFileName(103, testing::Moment(2026, 3, 10)));
    EXPECT_EQ(testing::ReadBytes(copy),
              testing::ReadBytes(testing::GoldenPath("primary_all_manual.htm")));
    std::filesystem::remove_all(copy.parent_path());
}

TEST_F(JournalWindowTest, ImportsFoldersShowingItsProgress) {
    JournalWindow& w = *bench.window;
    const auto protocols = bench.folder.path() / "Protocol";
    for (int serial = 1; serial <= 10; ++serial) {
        testing::WriteProtocolPair(protocols, "periodic_all_pass", serial,
                                   testing::Moment(2025, 5, serial));
    }
    std::vector<int> progress;
    QObject::connect(w.Progress(), &QProgressBar::valueChanged,
                     [&](int value) { progress.push_back(value); });
    QSignalSpy finished(bench.window.get(), &JournalWindow::ImportFinished);

    // StartImport returns with the import still under way: the bar already has its maximum of 10
    // pairs, and the rest happens while the spy's wait runs the event loop.
    w.StartImport({protocols});
    EXPECT_TRUE(w.Importing());
    EXPECT_TRUE(w.Progress()->isVisible());
    EXPECT_EQ(w.Progress()->maximum(), 10);
    EXPECT_FALSE(w.ImportButton()->isEnabled());
    ASSERT_TRUE(finished.wait(10000));

    // More than one step shown on the way: the window had turns between them.
    EXPECT_GE(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 10);
    EXPECT_FALSE(w.Importing());
    EXPECT_TRUE(w.ImportButton()->isEnabled());
    EXPECT_TRUE(w.Status()->text().startsWith(
        "Imported: 10 added, 0 already in the journal, 0 not taken. 14 entries"))
        << w.Status()->text().toStdString();
    EXPECT_EQ(bench.journal->Find({}).size(), 14u);
    // The bench's own four entries name bench-1 and bench-2, so bench-9, the identity given to the
    // window, shows that an imported entry takes the window's bench.
    EXPECT_EQ(bench.journal->Find({})[0].bench, "bench-9");

    w.StartImport({protocols});
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(w.Status()->text().startsWith("Imported: 0 added, 10 already in the journal"));
    EXPECT_EQ(bench.journal->Find({}).size(), 14u);
}

TEST_F(JournalWindowTest, CancelStopsAnImportAtOnce) {
    JournalWindow& w = *bench.window;
    const auto protocols = bench.folder.path() / "Protocol";
    for (int serial = 1; serial <= 40; ++serial) {
        // The remainders keep the day within 1 to 28 and the last argument within 0 to 23: serial
        // 28 gives 1 and 4, serial 40 gives 13 and 16.
        testing::WriteProtocolPair(protocols, "periodic_all_pass", serial,
                                   testing::Moment(2025, 5, 1 + serial % 28, serial % 24));
    }
    QSignalSpy finished(bench.window.get(), &JournalWindow::ImportFinished);
    w.StartImport({protocols});

    QTest::mouseClick(w.CancelButton(), Qt::LeftButton);

    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(w.Importing());
    EXPECT_TRUE(w.Status()->text().startsWith("Import cancelled."));
    // A full import would make 4 + 40 = 44 entries, so fewer means that pairs were left out.
    EXPECT_LT(bench.journal->Find({}).size(), 44u);
}

}  // namespace
}  // namespace tesmar
