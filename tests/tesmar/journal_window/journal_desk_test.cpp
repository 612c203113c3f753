// The journal window as the lab's desk: one language throughout, the due list, the registry's
// work on the selection, and a window that fits and answers the keyboard.

#include <gtest/gtest.h>

#include <QAbstractAxis>
#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "tesmar/journal_tools/journal_texts.h"
#include "tesmar/journal_window/journal_window.h"
#include "tests/support/forwarding_journal.h"
#include "tests/support/widget_fit.h"
#include "tests/tesmar/journal_window/journal_window_bench.h"

namespace tesmar {
namespace {

using testing::Moment;
using testing::Verification;

constexpr int kFiveTimes = 500;  // the recorder verified five times

// The bench's journal with one recorder verified once a year, five times.
struct DeskBench : testing::JournalWindowBench {
    explicit DeskBench(bool english) : JournalWindowBench(english) {
        for (int year = 2022; year <= 2026; ++year) {
            journal->Add(Verification("periodic_all_pass", kFiveTimes, Moment(year, 6, 1)));
        }
        window->SetLabSettings(TESMAR_LAB_SETTINGS_EXAMPLE);
        window->Refresh();
    }

    // Selects the rows showing these serial numbers (all of them when empty).
    void Select(const std::set<std::string>& serials) {
        QTableView* table = window->Table();
        table->clearSelection();
        table->setSelectionMode(QAbstractItemView::MultiSelection);
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (serials.contains(Cell(row, EntryColumn::Serial))) {
                table->selectRow(row);
            }
        }
        table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
};

std::size_t Results(const std::filesystem::path& upload) {
    const std::string xml = testing::ReadBytes(upload);
    std::size_t count = 0;
    for (auto at = xml.find("<gost:result>"); at != std::string::npos;
         at = xml.find("<gost:result>", at + 1)) {
        ++count;
    }
    return count;
}

// Every text a person can read in the widget and below it: labels, buttons, tabs, fields'
// texts and placeholders, tool tips, choices, the tables' headers and the cells the window words
// itself (kinds, verdicts, registry states, due states).
QStringList Texts(QWidget* root) {
    QStringList texts{root->windowTitle()};
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        texts << widget->toolTip();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts << label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            texts << button->text();
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            texts << field->placeholderText();
        } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < box->count(); ++i) {
                texts << box->itemText(i);
            }
        } else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                texts << tabs->tabText(i);
            }
        } else if (auto* view = qobject_cast<QChartView*>(widget)) {
            texts << view->chart()->title();
            for (const QAbstractAxis* axis : view->chart()->axes()) {
                texts << axis->titleText();
            }
            for (const QAbstractSeries* series : view->chart()->series()) {
                texts << series->name();
            }
        } else if (auto* table = qobject_cast<QTableView*>(widget)) {
            const QAbstractItemModel* model = table->model();
            for (int c = 0; c < model->columnCount(); ++c) {
                texts << model->headerData(c, Qt::Horizontal).toString();
            }
        }
    }
    texts.removeAll(QString());
    return texts;
}

// What is left of a text once the journal's own data is taken out: paths, file names, ids,
// numbers, days, the bench's names.
QString Words(QString text, const std::filesystem::path& folder) {
    text.replace(QString::fromStdString(folder.string()), "");
    static const QRegularExpression data(
        R"([\w./-]*\.(xml|json|htm|csv|ini|pdf)\b|\b[0-9a-f]{12,64}\b|bench-\d|\bCSV\b)");
    text.replace(data, "");
    // What the shared reading and checking code said is shown after the window's own words.
    static const QRegularExpression details(
        R"(\((подробности|details): [^)]*\)|(Подробности|Details): .*$)",
        QRegularExpression::DotMatchesEverythingOption);
    text.replace(details, "");
    return text;
}

const QRegularExpression kCyrillic("[А-Яа-яЁё]");
const QRegularExpression kLatin("[A-Za-z]");

// Each text in the one language: Russian ones hold no Latin word, English ones no Cyrillic.
void ExpectOneLanguage(const QStringList& texts, bool english, const std::filesystem::path& folder,
                       const char* where) {
    for (const QString& text : texts) {
        const QString words = Words(text, folder);
        if (english) {
            EXPECT_FALSE(words.contains(kCyrillic)) << where << ": " << text.toStdString();
        } else {
            EXPECT_FALSE(words.contains(kLatin)) << where << ": " << text.toStdString();
            EXPECT_TRUE(words.trimmed().isEmpty() || words.contains(kCyrillic) ||
                        !words.contains(QRegularExpression("[^\\d\\s.:;,()%-]")))
                << where << ": " << text.toStdString();
        }
    }
}

class OneLanguage : public ::testing::TestWithParam<bool> {};

TEST_P(OneLanguage, EveryTextOfTheWindowAndItsWorkIsInTheDesktopsLanguage) {
    const bool english = GetParam();
    DeskBench bench(english);
    JournalWindow& w = *bench.window;
    const auto& folder = bench.folder.path();
    const auto walk = [&](const char* where) {
        ExpectOneLanguage(Texts(&w), english, folder, where);
    };
    // The cells the window words itself.
    const auto cells = [&](const char* where) {
        QStringList texts;
        for (int row = 0; row < w.Table()->model()->rowCount(); ++row) {
            for (EntryColumn column :
                 {EntryColumn::Kind, EntryColumn::Verdict, EntryColumn::Registry}) {
                texts << QString::fromStdString(bench.Cell(row, column));
            }
        }
        for (int row = 0; row < w.DueTable()->model()->rowCount(); ++row) {
            texts << w.DueTable()->model()->index(row, 2).data().toString();
        }
        ExpectOneLanguage(texts, english, folder, where);
    };
    walk("opened");
    cells("opened");

    // A filter that cannot be read, a Find, a selection.
    w.ToField()->setText("10.03.2026");
    walk("unread day");
    w.ToField()->setText("");
    QTest::keyClicks(w.TextFilter(), "0");
    walk("find");
    w.TextFilter()->clear();
    bench.Select({"00500"});
    walk("selected");
    w.Tabs()->setCurrentIndex(2);
    walk("history");
    w.Tabs()->setCurrentIndex(0);

    // The registry's work on the selection, and its refusals.
    w.SetDetailsOfSelection(
        {.metrologist = "Иванов И. И.", .owner = "ООО «Ромашка»", .sticker = "20000000500"});
    walk("details set");
    w.SetDetailsOfSelection({.sticker = "123"});
    walk("sticker refused");
    const auto upload = folder / "up.xml";
    w.WriteUploadOfSelection(upload);
    walk("upload written");
    cells("upload written");
    w.ConfirmUpload(upload);
    walk("confirmed");
    cells("confirmed");
    w.ConfirmUpload(upload);
    walk("confirmed again");
    w.ConfirmUpload(folder / "none.xml");
    walk("no file");
    std::ofstream(folder / "other.xml") << "<other/>";
    w.ConfirmUpload(folder / "other.xml");
    walk("another file");

    // The details dialog, walked while it is open.
    bool walkedDialog = false;
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        ExpectOneLanguage(Texts(dialog), english, folder, "details dialog");
        walkedDialog = true;
        dialog->close();
    });
    w.DetailsButton()->click();
    EXPECT_TRUE(walkedDialog);

    // An import naming every file not taken.
    const auto protocols = folder / "Protocol";
    testing::WriteProtocolPair(protocols, "periodic_all_pass", 77, Moment(2026, 7, 7));
    for (const char* lonely : {"lonely-1.json", "lonely-2.json"}) {
        std::filesystem::create_directories(protocols);
        std::ofstream(protocols / lonely) << "{}";
    }
    QSignalSpy finished(&w, &JournalWindow::ImportFinished);
    w.StartImport({protocols});
    walk("importing");
    ASSERT_TRUE(finished.wait(10000));
    walk("imported");
    for (const char* lonely : {"lonely-1.json", "lonely-2.json"}) {
        EXPECT_TRUE(w.Status()->text().contains(lonely)) << w.Status()->text().toStdString();
    }

    // The due page.
    w.Tabs()->setCurrentIndex(1);
    walk("due");
    cells("due");
    w.SetLabSettings(folder / "missing.ini");
    w.RefreshDue();
    walk("due without lab settings");
}

INSTANTIATE_TEST_SUITE_P(RussianAndEnglish, OneLanguage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "English" : "Russian"; });

TEST(JournalLanguage, EnglishOnlyOnAnEnglishDesktop) {
    EXPECT_NE(JournalTranslator(QLocale(QLocale::English, QLocale::UnitedKingdom)), nullptr);
    EXPECT_NE(JournalTranslator(QLocale(QLocale::English, QLocale::UnitedStates)), nullptr);
    for (const QLocale& other : {QLocale(QLocale::Russian, QLocale::Russia), QLocale::c(),
                                 QLocale(QLocale::German, QLocale::Germany)}) {
        EXPECT_EQ(JournalTranslator(other), nullptr) << other.name().toStdString();
    }
}

// The day `months` after `day`, the end of the month when that month is shorter.
LocalTime AddMonths(const LocalTime& day, int months) {
    const int index = day.year * 12 + (day.month - 1) + months;
    LocalTime due{index / 12, index % 12 + 1, day.day, 0, 0, 0};
    const std::chrono::year_month_day_last last{
        std::chrono::year(due.year) / std::chrono::month(static_cast<unsigned>(due.month)) /
        std::chrono::last};
    due.day = std::min(due.day, static_cast<int>(static_cast<unsigned>(last.day())));
    return due;
}

TEST(JournalDesk, TheDueViewListsEachRecorderWhoseLatestResultPassedAsItComesDue) {
    DeskBench bench(false);
    JournalWindow& w = *bench.window;
    // Recorders verified again and again: passed, failed, without result, on random days. A
    // recorder comes due when its latest verification with a result passed (one that failed
    // takes it off the list; one without a result, which did not take place, does not count).
    struct Kept {
        LocalTime at;
        Verdict verdict;
        std::string owner;
    };
    std::map<int, Kept> latest;  // by serial number: the latest verification with a result
    for (const JournalEntry& entry : bench.journal->Find({})) {
        Kept& kept = latest[entry.serialNumber];
        if (entry.verdict != Verdict::NoResult &&
            MomentText(entry.verifiedAt) > MomentText(kept.at)) {
            kept = {entry.verifiedAt, entry.verdict, ""};
        }
    }
    std::mt19937 random(29);
    const char* goldens[] = {"periodic_all_pass", "periodic_all_pass", "failed_inspection",
                             "failed_climate"};
    for (int i = 0; i < 240; ++i) {
        const int serial = 1000 + static_cast<int>(random() % 60);
        const LocalTime at =
            Moment(2023 + static_cast<int>(random() % 4), 1 + static_cast<int>(random() % 12),
                   1 + static_cast<int>(random() % 31 % 28), static_cast<int>(random() % 24),
                   static_cast<int>(i % 60));
        const NewJournalEntry entry = Verification(goldens[random() % 4], serial, at);
        if (bench.journal->Add(entry) && entry.verdict != Verdict::NoResult) {
            Kept& kept = latest[serial];
            if (MomentText(at) > MomentText(kept.at)) {
                kept = {at, entry.verdict, ""};
            }
        }
    }
    // An owner for a few, as the view shows them.
    bench.window->Refresh();
    const int months = 24;  // the example lab's validity
    const LocalTime today = bench.clock.now;
    w.Tabs()->setCurrentIndex(1);
    for (const int days : {0, 30, 200, 3650}) {
        w.DueDays()->setValue(days);
        // Brute force: each recorder whose latest verification passed, due within the days.
        std::vector<std::pair<std::string, std::string>> expected;  // due day, serial
        for (const auto& [serial, kept] : latest) {
            if (kept.verdict != Verdict::Passed) {
                continue;
            }
            LocalTime limit = AddMonths(today, 0);
            const auto sys = std::chrono::sys_days(std::chrono::year(today.year) /
                                                   static_cast<unsigned>(today.month) /
                                                   static_cast<unsigned>(today.day)) +
                             std::chrono::days(days);
            const std::chrono::year_month_day end(sys);
            limit = {static_cast<int>(end.year()),
                     static_cast<int>(static_cast<unsigned>(end.month())),
                     static_cast<int>(static_cast<unsigned>(end.day())),
                     0,
                     0,
                     0};
            const std::string due = DayText(AddMonths(kept.at, months));
            if (due <= DayText(limit)) {
                expected.emplace_back(due, SerialText(serial));
            }
        }
        std::sort(expected.begin(), expected.end());
        ASSERT_FALSE(expected.empty());
        const QAbstractItemModel* shown = w.DueTable()->model();
        std::vector<std::pair<std::string, std::string>> rows;
        for (int row = 0; row < shown->rowCount(); ++row) {
            rows.emplace_back(shown->index(row, 0).data().toString().toStdString(),
                              shown->index(row, 1).data().toString().toStdString());
            const bool overdue = rows.back().first < DayText(today);
            EXPECT_EQ(shown->index(row, 2).data().toString(),
                      overdue ? QString("просрочена") : QString("подходит срок"));
        }
        // Overdue first, then by due day: the rows in due order.
        EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](auto& a, auto& b) {
            return a.first < b.first;
        })) << days;
        std::vector<std::pair<std::string, std::string>> sortedRows = rows;
        std::sort(sortedRows.begin(), sortedRows.end());
        EXPECT_EQ(sortedRows, expected) << "days ahead " << days;

        // The CSV export and the page to print hold the same rows in the same order.
        const auto csv = bench.folder.path() / "due.csv";
        ASSERT_TRUE(w.ExportDue(csv));
        const std::string table = testing::ReadBytes(csv);
        const QString page = w.DueDocument();
        std::size_t at = 0;
        int pageAt = 0;
        for (const auto& [due, serial] : rows) {
            at = table.find(due + ";" + serial + ";", at);
            ASSERT_NE(at, std::string::npos) << due << " " << serial;
            pageAt = page.indexOf(QString::fromStdString(serial), pageAt);
            ASSERT_GE(pageAt, 0) << serial;
        }
        EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), static_cast<long>(rows.size()) + 1);
    }

    // The page is printed through the desktop's viewer.
    const std::optional<std::filesystem::path> printed = w.PrintDue();
    ASSERT_TRUE(printed);
    EXPECT_EQ(testing::ReadBytes(*printed).substr(0, 5), "%PDF-");
    ASSERT_EQ(bench.opener.opened.size(), 1u);
    EXPECT_EQ(bench.opener.opened.front(), *printed);
    std::filesystem::remove_all(printed->parent_path());
}

TEST(JournalDesk, TheRegistrysWorkActsOnExactlyTheSelection) {
    DeskBench bench(false);
    JournalWindow& w = *bench.window;
    w.SerialField()->setText("500");
    ASSERT_EQ(w.Table()->model()->rowCount(), 5);
    // Two of the five verifications.
    QTableView* table = w.Table();
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    table->selectRow(3);
    table->selectRow(4);
    const std::vector<std::string> chosen = w.SelectedIds();
    ASSERT_EQ(chosen.size(), 2u);
    const auto detailsOf = [&](const std::string& id) {
        const JournalEntry entry = *bench.journal->Get(id);
        return std::tuple(entry.metrologist, entry.owner, entry.sticker);
    };
    const auto unchosen = [&] {
        std::vector<std::tuple<std::optional<std::string>, std::optional<std::string>,
                               std::optional<std::string>>>
            details;
        for (const JournalEntry& entry : bench.journal->Find({})) {
            if (std::find(chosen.begin(), chosen.end(), entry.id) == chosen.end()) {
                details.push_back(detailsOf(entry.id));
            }
        }
        return details;
    };
    const auto before = unchosen();

    // A refused value changes nothing, and says which field.
    w.SetDetailsOfSelection({.owner = "ООО «Ромашка»", .sticker = "123"});
    for (const std::string& id : chosen) {
        EXPECT_EQ(detailsOf(id), std::tuple(std::nullopt, std::nullopt, std::nullopt));
    }
    EXPECT_TRUE(w.Status()->text().contains("наклейка «123» не принята"))
        << w.Status()->text().toStdString();

    w.SetDetailsOfSelection({.metrologist = "Иванов И. И.", .owner = "ООО «Ромашка»"});
    for (const std::string& id : chosen) {
        EXPECT_EQ(detailsOf(id),
                  std::tuple(std::optional<std::string>("Иванов И. И."),
                             std::optional<std::string>("ООО «Ромашка»"), std::nullopt));
    }
    // One sticker each; then an empty owner clears it, the rest left as they are.
    table->clearSelection();
    table->selectRow(3);
    w.SetDetailsOfSelection({.sticker = "20000000001"});
    table->selectRow(4);
    table->clearSelection();
    table->selectRow(4);
    w.SetDetailsOfSelection({.sticker = "20000000002"});
    table->selectRow(3);
    ASSERT_EQ(w.SelectedIds(), chosen);
    w.SetDetailsOfSelection({.owner = ""});
    EXPECT_EQ(std::get<1>(detailsOf(chosen[0])), std::nullopt);
    EXPECT_EQ(std::get<0>(detailsOf(chosen[0])), "Иванов И. И.");
    EXPECT_EQ(unchosen(), before);

    // The upload file carries exactly the selection, and the table shows where each stands.
    const auto upload = bench.folder.path() / "up.xml";
    w.WriteUploadOfSelection(upload);
    ASSERT_TRUE(std::filesystem::exists(upload)) << w.Status()->text().toStdString();
    EXPECT_EQ(Results(upload), 2u);
    for (const JournalEntry& entry : bench.journal->Find({})) {
        const bool isChosen = std::find(chosen.begin(), chosen.end(), entry.id) != chosen.end();
        EXPECT_EQ(entry.registry.state,
                  isChosen ? RegistryState::InUploadFile : RegistryState::NotSent);
    }
    const std::string in = "в up.xml от 2026-12-15";
    EXPECT_EQ(bench.Column(EntryColumn::Registry),
              (std::vector<std::string>{"не передана", "не передана", "не передана", in, in}));

    // A file changed after it was written confirms nothing; the one uploaded confirms its two.
    const auto changed = bench.folder.path() / "changed.xml";
    std::ofstream(changed) << testing::ReadBytes(upload) << "\n";
    w.ConfirmUpload(changed);
    EXPECT_TRUE(w.Status()->text().startsWith("Ни одна выгрузка"))
        << w.Status()->text().toStdString();
    EXPECT_EQ(bench.journal->Find({.registryState = RegistryState::ConfirmedSent}).size(), 0u);
    w.ConfirmUpload(upload);
    EXPECT_TRUE(w.Status()->text().contains("передано записей: 2"))
        << w.Status()->text().toStdString();
    std::vector<std::string> sent;
    for (const JournalEntry& entry :
         bench.journal->Find({.registryState = RegistryState::ConfirmedSent})) {
        sent.push_back(entry.id);
    }
    std::vector<std::string> expected = chosen;
    std::sort(expected.begin(), expected.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, expected);

    // Written again for the same selection: nothing to send, the file of the upload kept.
    const std::string uploaded = testing::ReadBytes(upload);
    w.WriteUploadOfSelection(bench.folder.path() / "again.xml");
    EXPECT_FALSE(std::filesystem::exists(bench.folder.path() / "again.xml"));
    EXPECT_EQ(testing::ReadBytes(upload), uploaded);
}

TEST(JournalDesk, AnswersTheKeyboard) {
    DeskBench bench(false);
    JournalWindow& w = *bench.window;
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

    // The serial number filters as it is typed; Find narrows and the count follows.
    w.SerialField()->setFocus();
    QTest::keyClicks(w.SerialField(), "500");
    EXPECT_EQ(w.Table()->model()->rowCount(), 5);
    w.SerialField()->clear();
    QTest::keyClicks(w.TextFilter(), "bench-2");
    EXPECT_EQ(w.Table()->model()->rowCount(), 2);
    EXPECT_EQ(w.Status()->text(), "Записей: 2");
    w.TextFilter()->clear();
    EXPECT_EQ(w.Status()->text(), "Записей: 9");

    // Tab: the filters, the table once, then the buttons.
    w.Table()->selectRow(0);
    w.SerialField()->setFocus();
    std::vector<QWidget*> visited;
    for (int i = 0; i < 13; ++i) {
        visited.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const std::vector<QWidget*> expected{
        w.SerialField(),  w.FromField(),     w.ToField(),     w.TextFilter(), w.VerdictBox(),
        w.KindBox(),      w.BenchField(),    w.RegistryBox(), w.Table(),      w.OpenButton(),
        w.ImportButton(), w.DetailsButton(), w.UploadButton()};
    EXPECT_EQ(visited, expected);

    // Enter opens the row's protocol.
    w.Table()->setFocus();
    w.Table()->selectRow(2);
    QTest::keyClick(w.Table(), Qt::Key_Return);
    ASSERT_EQ(bench.opener.opened.size(), 1u);
    EXPECT_TRUE(
        w.Status()->text().contains(QString::fromStdString(bench.opener.opened.front().string())));

    // Every label's and button's access key is its page's own.
    for (int page = 0; page < w.Tabs()->count(); ++page) {
        std::map<QChar, QString> keys;
        QStringList texts{w.Tabs()->tabText(0), w.Tabs()->tabText(1), w.Tabs()->tabText(2)};
        for (QWidget* widget : w.Tabs()->widget(page)->findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(widget)) {
                texts << label->text();
            } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                texts << button->text();
            }
        }
        int withKeys = 0;
        for (const QString& text : texts) {
            const qsizetype at = text.indexOf('&');
            if (at < 0 || at + 1 >= text.size()) {
                continue;
            }
            ++withKeys;
            const QChar key = text[at + 1].toLower();
            EXPECT_FALSE(keys.contains(key))
                << text.toStdString() << " and " << keys[key].toStdString();
            keys[key] = text;
        }
        EXPECT_GE(withKeys, page == 0 ? 15 : page == 1 ? 6 : 3);
    }
}

// The series of a chart by name: its points.
std::map<QString, QList<QPointF>> Series(const QChart* chart) {
    std::map<QString, QList<QPointF>> series;
    for (QAbstractSeries* one : chart->series()) {
        series[one->name()] = static_cast<QLineSeries*>(one)->points();
    }
    return series;
}

TEST(JournalDesk, TheHistoryShowsEveryVerificationOfTheRecorderAgainstItsTolerance) {
    DeskBench bench(false);
    JournalWindow& w = *bench.window;
    // A failed verification of the recorder verified five times, the sixth and latest.
    bench.journal->Add(Verification("phase_b_beyond_tolerance", kFiveTimes, Moment(2026, 11, 1)));
    w.SerialField()->setText("500");
    ASSERT_EQ(w.Table()->model()->rowCount(), 6);
    w.Table()->selectRow(1);
    w.Tabs()->setCurrentIndex(2);
    const std::map<QString, QList<QPointF>> series = Series(w.HistoryChart()->chart());
    ASSERT_TRUE(series.contains("Допуск (100 %)"));
    for (const QPointF& point : series.at("Допуск (100 %)")) {
        EXPECT_EQ(point.y(), 100.0);
    }
    ASSERT_GE(series.size(), 3u) << "the limit and at least two groups";
    bool beyond = false;
    for (const auto& [name, points] : series) {
        if (name == "Допуск (100 %)") {
            continue;
        }
        // One point per verification, in the order they were made.
        ASSERT_EQ(points.size(), 6) << name.toStdString();
        for (int i = 1; i < points.size(); ++i) {
            EXPECT_LT(points[i - 1].x(), points[i].x()) << name.toStdString();
        }
        // The five that passed stay within the tolerance; the one that failed goes beyond it in
        // some group.
        for (int i = 0; i < 5; ++i) {
            EXPECT_LE(points[i].y(), 100.0) << name.toStdString() << " " << i;
        }
        beyond = beyond || points[5].y() > 100.0;
    }
    EXPECT_TRUE(beyond);
    EXPECT_TRUE(w.HistoryStatus()->text().startsWith("Поверок: 6"))
        << w.HistoryStatus()->text().toStdString();

    // Another row, another recorder: the chart follows the selection.
    w.SerialField()->setText("");
    for (int row = 0; row < w.Table()->model()->rowCount(); ++row) {
        if (bench.Cell(row, EntryColumn::Serial) == "00101") {
            w.Table()->selectRow(row);
        }
    }
    EXPECT_TRUE(w.HistoryChart()->chart()->title().contains("00101"))
        << w.HistoryChart()->chart()->title().toStdString();
}

// A bench's run: its entries show the run and their position in a column of the operator's
// language; a recorder verified alone shows none.
TEST(JournalDesk, TheRunAndPositionOfABenchsEntriesAreAColumn) {
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Russian");
        testing::JournalWindowBench bench(english);
        for (int position : {3, 7}) {
            NewJournalEntry entry =
                Verification("periodic_all_pass", 300 + position, Moment(2026, 5, 1), "bench-1");
            entry.run = BenchRunPlace{"5a0c71f2d9e84b36", position};
            ASSERT_TRUE(bench.journal->Add(entry));
        }
        bench.window->Refresh();
        const QAbstractItemModel* model = bench.window->Table()->model();
        EXPECT_EQ(model->headerData(static_cast<int>(EntryColumn::Run), Qt::Horizontal).toString(),
                  english ? "Run/position" : "Прогон/место");
        std::map<std::string, std::string> runs;
        for (int row = 0; row < model->rowCount(); ++row) {
            runs[bench.Cell(row, EntryColumn::Serial)] = bench.Cell(row, EntryColumn::Run);
        }
        EXPECT_EQ(runs, (std::map<std::string, std::string>{{"00101", ""},
                                                            {"00102", ""},
                                                            {"00103", ""},
                                                            {"00104", ""},
                                                            {"00303", "5a0c71f2d9e84b36/3"},
                                                            {"00307", "5a0c71f2d9e84b36/7"}}));
    }
}

// The journal with a count of its listings.
class CountedJournal final : public testing::ForwardingJournal {
public:
    using ForwardingJournal::ForwardingJournal;
    std::vector<JournalEntry> Find(const JournalFilter& filter) const override {
        ++finds;
        return ForwardingJournal::Find(filter);
    }
    mutable int finds = 0;
};

TEST(JournalDesk, AKeystrokeThatLeavesTheSelectionAsItWasReadsNothing) {
    testing::TempFolder folder;
    const auto stored = testing::OpenTestJournal(folder.path());
    for (int day = 1; day <= 20; ++day) {
        stored->Add(Verification("periodic_all_pass", day, Moment(2026, 2, day)));
    }
    CountedJournal journal(*stored);
    testing::RecordingOpener opener;
    testing::FakeClock clock;
    JournalWindow w(journal, opener, {"bench-1", "operator"}, clock);
    const int opened = journal.finds;
    // Half a day is no day: the selection stays, the journal is not asked, the status says why.
    QTest::keyClicks(w.FromField(), "2026-02-1");
    EXPECT_EQ(journal.finds, opened);
    EXPECT_TRUE(w.Status()->text().contains("«2026-02-1»")) << w.Status()->text().toStdString();
    EXPECT_EQ(w.Table()->model()->rowCount(), 20);
    // The last digit makes a day: asked once.
    QTest::keyClicks(w.FromField(), "5");
    EXPECT_EQ(journal.finds, opened + 1);
    EXPECT_EQ(w.Table()->model()->rowCount(), 6);
    EXPECT_EQ(w.Status()->text(), "Записей: 6");
    // A space changes no selection either; every digit of a serial number does.
    QTest::keyClicks(w.SerialField(), " ");
    EXPECT_EQ(journal.finds, opened + 1);
    QTest::keyClicks(w.SerialField(), "17");
    EXPECT_EQ(journal.finds, opened + 3);
    EXPECT_EQ(w.Table()->model()->rowCount(), 1);
}

TEST(JournalDesk, WithoutAViewerTheCopysPathIsTold) {
    struct NoViewer final : ShellOpener {
        bool Open(const std::filesystem::path&) override { return false; }
    } none;
    testing::TempFolder folder;
    const auto journal = testing::OpenTestJournal(folder.path());
    journal->Add(Verification("periodic_all_pass", 7, Moment(2026, 1, 1)));
    testing::FakeClock clock;
    JournalWindow w(*journal, none, {"bench-1", "operator"}, clock);
    w.Table()->selectRow(0);
    w.OpenSelectedProtocol();
    const QString status = w.Status()->text();
    const qsizetype at = status.indexOf('/');
    ASSERT_GE(at, 0) << status.toStdString();
    const std::filesystem::path copy = status.mid(at).trimmed().toStdString();
    EXPECT_TRUE(std::filesystem::exists(copy)) << copy;
    std::filesystem::remove_all(copy.parent_path());
}

TEST(JournalDesk, ACancelledImportSaysHowManyWereAdded) {
    DeskBench bench(false);
    JournalWindow& w = *bench.window;
    const auto protocols = bench.folder.path() / "Protocol";
    for (int serial = 1; serial <= 20; ++serial) {
        testing::WriteProtocolPair(protocols, "periodic_all_pass", serial, Moment(2025, 5, serial));
    }
    QSignalSpy finished(&w, &JournalWindow::ImportFinished);
    w.StartImport({protocols});
    QTest::qWait(0);  // a turn or two of importing
    QCoreApplication::processEvents();
    const std::size_t before = 9;
    w.CancelButton()->click();
    ASSERT_EQ(finished.count(), 1);
    const std::size_t added = bench.journal->Find({}).size() - before;
    EXPECT_TRUE(w.Status()->text().startsWith(QString("Импорт отменён. Добавлено: %1.").arg(added)))
        << w.Status()->text().toStdString();
}

// From a 1366 x 768 screen (less its panel and the frame) down to the same screen at 1.5 scale.
TEST(JournalDesk, FitsFrom1366x768DownToItsScaleOfOneAndAHalf) {
    const QString missing = bench::testing::UseDejaVuFonts();
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    DeskBench bench(false);
    JournalWindow& w = *bench.window;
    // A long status wraps; it never widens the window.
    const QSize hint = w.minimumSizeHint();
    w.SetLabSettings(bench.folder.path() / "лаборатория поверки 2026" / "настройки.ini");
    w.Status()->setText(QString("Импорт: ") + QString("не читается ").repeated(60));
    EXPECT_EQ(w.minimumSizeHint().width(), hint.width());
    w.Refresh();
    for (const QSize screen : {QSize(1366, 700), QSize(911, 450)}) {
        for (int page = 0; page < w.Tabs()->count(); ++page) {
            w.Tabs()->setCurrentIndex(page);
            w.resize(screen);
            QApplication::processEvents();
            EXPECT_LE(w.minimumSizeHint().width(), screen.width());
            EXPECT_LE(w.minimumSizeHint().height(), screen.height());
            EXPECT_EQ(w.size(), screen);
            const QStringList problems = bench::testing::LayoutProblems(&w);
            EXPECT_TRUE(problems.isEmpty())
                << screen.width() << "x" << screen.height() << " page " << page << ":\n"
                << problems.join("\n").toStdString();
        }
    }
    // Columns as wide as their texts: a moment is never cut.
    w.Tabs()->setCurrentIndex(0);
    QTableView* table = w.Table();
    const QFontMetrics metrics(table->font());
    EXPECT_GE(table->columnWidth(static_cast<int>(EntryColumn::Verified)),
              metrics.horizontalAdvance("2026-06-01 09:00"));
    EXPECT_EQ(table->model()->index(0, static_cast<int>(EntryColumn::Owner)).data(Qt::ToolTipRole),
              table->model()->index(0, static_cast<int>(EntryColumn::Owner)).data());
}

}  // namespace
}  // namespace tesmar
