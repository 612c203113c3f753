/*
 * Drives the wizard's instruments page through its real widgets and checks the table, the record
 * being filled and the saved histories. Each test that needs the page opens a harness, walks to
 * the page, selects a table row and types into the combo boxes, which edit whichever row is
 * selected. Typed text is then looked for in the table cell, in the harness's results and, once
 * the sheet is destroyed, in the settings. Because histories are written only at that point, the
 * tests control object lifetimes with scopes or an explicit reset.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

#include "tesmar/ui/adapters/settings_profile.h"
#include "tesmar/ui/pages/instruments_page.h"
#include "tests/tesmar/ui/sheet_harness.h"

namespace tesmar {
namespace {

using ::testing::ElementsAre;

// The page reached the quickest way: a refused inspection jumps straight to it.
CPage11* OpenInstruments(testing::SheetHarness& h) {
    EXPECT_TRUE(h.sheet->Open());
    EXPECT_TRUE(h.NextUntil(kInspectionPage));
    h.sheet->NextButton()->click();
    return h.Current<CPage11>();
}

// Rows count from zero, so row 4 is the fifth instrument. Making the item current is what moves
// the edit fields to it.
void SelectRow(CPage11* page, int row) {
    page->Table()->setCurrentItem(page->Table()->topLevelItem(row));
}

// Keystrokes one character at a time (QTest's own key clicks know no Cyrillic).
void TypeOn(QComboBox* field, const QString& text) {
    for (const QChar ch : text) {
        // The character travels as the event's text, so the key code can stay unknown. Going
        // through the line edit makes each character a separate user edit.
        QTest::sendKeyEvent(QTest::Click, field->lineEdit(), Qt::Key_unknown, QString(ch),
                            Qt::NoModifier);
    }
}

void Type(QComboBox* field, const QString& text) {
    // Without clearing, the new text would join what the selected row already holds. An empty text
    // sends no keys and just leaves the field empty.
    field->lineEdit()->clear();
    TypeOn(field, text);
}

QStringList Offers(QComboBox* field) {
    QStringList offers;
    for (int i = 0; i < field->count(); ++i) {
        offers << field->itemText(i);
    }
    return offers;
}

TEST(InstrumentsPage, NewRunShowsTenNumberedRowsAndOnlyTheDefaultInterval) {
    testing::SheetHarness h;
    CPage11* page = OpenInstruments(h);
    ASSERT_NE(page, nullptr);
    QTreeWidget* table = page->Table();
    // Stops the test here on a wrong count, since the lines below dereference rows 0 and 9.
    ASSERT_EQ(table->topLevelItemCount(), 10);
    EXPECT_EQ(table->topLevelItem(0)->text(0), " 1");
    EXPECT_EQ(table->topLevelItem(9)->text(0), "10");
    EXPECT_EQ(table->headerItem()->text(2), "Дата посл. поверки, номер свидетельства");
    EXPECT_TRUE(table->topLevelItem(0)->isSelected());
    EXPECT_EQ(page->NameField()->count(), 0);
    EXPECT_EQ(page->LastCheckField()->count(), 0);
    EXPECT_EQ(Offers(page->IntervalField()), QStringList{"1 год"});
    const int client = table->viewport()->width();
    EXPECT_EQ(table->columnWidth(0), client / 16);
    // Multiplying before dividing matters for integer rounding: a width of 100 gives 500 / 16 =
    // 31, not 5 * 6 = 30.
    EXPECT_EQ(table->columnWidth(1), client * 5 / 16);
}

TEST(InstrumentsPage, FieldsFollowTheSelectedRowAndEveryKeystroke) {
    testing::SheetHarness h;
    CPage11* page = OpenInstruments(h);
    for (int row = 0; row < 4; ++row) {
        SelectRow(page, row);
        Type(page->NameField(), QString("Прибор %1").arg(row + 1));
    }
    SelectRow(page, 4);
    EXPECT_EQ(page->NameField()->currentText(), "") << "row 5 is still empty";
    TypeOn(page->NameField(), "Ф5");
    EXPECT_EQ(page->Table()->topLevelItem(4)->text(1), "Ф5");
    // No clearing this time, so "Ф5" becomes "Ф51", and the record must have it without the row
    // being left.
    TypeOn(page->NameField(), "1");
    EXPECT_EQ(h.results.instruments[4].name, "Ф51");

    page->IntervalField()->setCurrentIndex(0);
    // Qt emits textActivated only for a user's choice, not for setCurrentIndex, so the test emits
    // it itself.
    emit page->IntervalField()->textActivated(page->IntervalField()->itemText(0));
    EXPECT_EQ(h.results.instruments[4].interval, "1 год");

    SelectRow(page, 2);
    EXPECT_EQ(page->NameField()->currentText(), "Прибор 3");
    // The interval was chosen for row 5 only, so it must not linger in the field when row 3 is
    // loaded.
    EXPECT_EQ(page->IntervalField()->currentText(), "");
    EXPECT_EQ(h.results.instruments[2].name, "Прибор 3");
}

// The histories go through the real settings file of an isolated configuration folder.
TEST(InstrumentsPage, HistoriesAreSavedAndReadBackThroughTheProfile) {
    const QString application = "tesmar-history-test";
    {
        QSettings stored("Kvirta", application);
        // Removes what an earlier run left, so that the ten names below are the whole starting
        // history.
        stored.clear();
        for (int n = 1; n <= 10; ++n) {
            stored.setValue(QString("Tool%1").arg(n), QString("old%1").arg(n));
        }
        stored.setValue("ToolLastCheck1", "01.02.2026 №5");
    }
    {
        // The profile is declared before the harness so that it is destroyed after it and is still
        // there when the pages store their histories.
        SettingsProfile profile(application);
        testing::SheetHarness h(&profile);
        CPage11* page = OpenInstruments(h);
        EXPECT_EQ(Offers(page->NameField()).size(), 10);
        EXPECT_EQ(Offers(page->LastCheckField()), QStringList{"01.02.2026 №5"});
        const std::pair<const char*, const char*> rows[] = {
            {"  Новый А  ", " 03.04.2026 №9"},  // stored trimmed
            {"old4", "01.02.2026 №5"},          // known: keeps its place
            {"   ", ""},                        // spaces only: not stored
            {"Новый Б", "03.04.2026 №9"},       // duplicate date once trimmed
            {"Новый А", ""},                    // duplicate name once trimmed
        };
        for (int row = 0; row < 5; ++row) {
            SelectRow(page, row);
            Type(page->NameField(), rows[row].first);
            Type(page->LastCheckField(), rows[row].second);
        }
        // Row 5 is still selected after the loop. This value is typed so that the check below can
        // show intervals are kept out of the settings.
        Type(page->IntervalField(), "1 год");
        EXPECT_EQ(h.results.instruments[0].name, "  Новый А  ") << "kept as typed";
    }  // the sheet and its pages go away: the histories are stored

    QSettings stored("Kvirta", application);
    QStringList names;
    for (int n = 1; n <= 10; ++n) {
        names << stored.value(QString("Tool%1").arg(n)).toString();
    }
    // The list holds ten names, oldest first. "Новый А" pushes out old1 and "Новый Б" pushes out
    // old2, while old4, the blank and the repeated name change nothing.
    EXPECT_EQ(names, (QStringList{"old3", "old4", "old5", "old6", "old7", "old8", "old9", "old10",
                                  "Новый А", "Новый Б"}));
    EXPECT_EQ(stored.value("ToolLastCheck1").toString(), "01.02.2026 №5");
    EXPECT_EQ(stored.value("ToolLastCheck2").toString(), "03.04.2026 №9");
    EXPECT_FALSE(stored.contains("ToolLastCheck3"));
    for (const QString& key : stored.allKeys()) {
        EXPECT_NE(stored.value(key).toString(), "1 год") << key.toStdString();
    }

    // A new run offers what was stored.
    SettingsProfile profile(application);
    testing::SheetHarness next(&profile);
    CPage11* page = OpenInstruments(next);
    EXPECT_EQ(Offers(page->NameField()).last(), "Новый Б");
    EXPECT_EQ(Offers(page->IntervalField()), QStringList{"1 год"});
}

TEST(InstrumentsPage, NeverShownPageReadsAndWritesNothing) {
    testing::SheetHarness h;
    h.profile.values["Tool1"] = "old";
    ASSERT_TRUE(h.sheet->Open());
    // Destroying the sheet is the moment histories would be written; here the instruments page was
    // never reached, so the one seeded value must remain alone.
    h.sheet.reset();
    EXPECT_EQ(h.profile.values.size(), 1u);
}

}  // namespace
}  // namespace tesmar
