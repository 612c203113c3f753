// The wizard at the keyboard: Enter goes on from page to page, each page receives the operator
// in its first field, the wizard buttons answer their access keys, and Tab follows the order in
// which the input circuits are measured.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <functional>

#include "tesmar/ui/pages/climate_page.h"
#include "tesmar/ui/pages/connection_page.h"
#include "tesmar/ui/pages/input_circuits_page.h"
#include "tesmar/ui/pages/inspection_page.h"
#include "tesmar/ui/pages/insulation_page.h"
#include "tesmar/ui/pages/intro_page.h"
#include "tests/tesmar/ui/sample_entries.h"

namespace tesmar {
namespace {

// Each test starts with an open, active wizard. Keys go to whatever widget holds the focus, not to
// a widget the test names, so a focus in the wrong place makes the test fail.
class WizardKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.sheet->Open());
        h.sheet->activateWindow();
        // Qt reports a focus widget only while one of the application's windows is active, so
        // Press and the focus checks depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(h.sheet.get()));
    }

    // A key pressed where the focus is, as the operator presses it.
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        // A failure here ends only Press; the calling test goes on with its next statement.
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }

    testing::SheetHarness h;
};

TEST_F(WizardKeyboardTest, EnterGoesOnFromEachPageWhoseFirstFieldHasTheFocus) {
    struct Arrival {
        int page;
        std::function<QWidget*()> focus;  // the first field, or the default button
    };
    // Listed in the order in which the wizard shows the pages. The widgets are looked up through
    // functions because each page is asked for only once the walk has reached it.
    const Arrival arrivals[] = {
        {kIntroPage, [&] { return h.Current<CIntroPage>()->KindList(); }},
        {kClimatePage, [&] { return h.Current<CPage1>()->TemperatureList(); }},
        {kInspectionPage, [&] { return h.sheet->NextButton(); }},
        {kInsulationPage, [&] { return h.Current<CPage3>()->Fields()[0]; }},
        {kStrengthPage, [&] { return h.sheet->NextButton(); }},
        {kInputCircuitsPage, [&] { return h.Current<CPage4>()->Fields()[0]; }},
        {kConnectionPage, [&] { return h.Current<CPage6>()->AddressList(); }},
    };
    for (const Arrival& arrival : arrivals) {
        ASSERT_EQ(h.sheet->CurrentIndex(), arrival.page);
        QWidget* focus = QApplication::focusWidget();
        // A control made of several widgets can leave the focus on an inner one that names the
        // control as its focus proxy, so either form counts as having arrived.
        EXPECT_TRUE(focus == arrival.focus() || focus->focusProxy() == arrival.focus())
            << "page " << arrival.page << ": the focus is on a "
            << focus->metaObject()->className();
        EXPECT_TRUE(h.sheet->NextButton()->isDefault()) << "page " << arrival.page;
        // The entries come after the focus checks, which must see the page as the operator finds
        // it, and before Enter, which has to turn the page.
        testing::FillSampleEntries(h);
        Press(Qt::Key_Return);
    }
    // Seven pages and seven presses of Return lead from the intro page to the clock page.
    EXPECT_EQ(h.sheet->CurrentIndex(), kClockPage);
}

TEST_F(WizardKeyboardTest, EnterOnTheLastPageFinishes) {
    ASSERT_TRUE(testing::WalkTo(h, kCompletionPage));
    EXPECT_TRUE(h.sheet->FinishButton()->isDefault());
    EXPECT_FALSE(h.sheet->NextButton()->isDefault());
    // Key_Enter is the keypad key; the walk through the pages uses Key_Return, so both keys are
    // covered.
    Press(Qt::Key_Enter);
    EXPECT_EQ(h.sheet->result(), QDialog::Accepted);
    // One press must finish just once, leaving a single entry.
    EXPECT_EQ(h.shell.opened.size(), 1u);
}

TEST_F(WizardKeyboardTest, EnterInAMultiLineControlDoesNotGoOn) {
    ASSERT_TRUE(testing::WalkTo(h, kInspectionPage));
    auto* statement = h.Current<CPage2>()->findChild<QTextEdit*>();
    ASSERT_NE(statement, nullptr);
    statement->setFocus();
    // The default button follows the focus. While the multi-line text has it, Next is not the
    // default, so Return stays with the text and the page does not change.
    EXPECT_FALSE(h.sheet->NextButton()->isDefault());
    Press(Qt::Key_Return);
    EXPECT_EQ(h.sheet->CurrentIndex(), kInspectionPage);

    // Leaving the text is enough to make Next the default again; the focus need not be on Next
    // itself.
    h.Current<CPage2>()->YesButton()->setFocus();
    EXPECT_TRUE(h.sheet->NextButton()->isDefault());
    Press(Qt::Key_Return);
    EXPECT_EQ(h.sheet->CurrentIndex(), kInsulationPage);
}

TEST_F(WizardKeyboardTest, EnterPressesTheButtonThatHasTheFocus) {
    ASSERT_TRUE(testing::WalkTo(h, kInsulationPage));
    // Return now has two candidates, the focused Back and the wizard's usual default, Next. Back
    // must win, so the page goes from insulation to inspection and not on to strength.
    h.sheet->BackButton()->setFocus();
    Press(Qt::Key_Return);
    EXPECT_EQ(h.sheet->CurrentIndex(), kInspectionPage);
    EXPECT_TRUE(h.sheet->NextButton()->isDefault()) << "again once the focus has left Back";
}

TEST_F(WizardKeyboardTest, BackAndNextCarryAccessKeysThatPressThem) {
    EXPECT_EQ(h.sheet->BackButton()->text(), "< &Назад");
    EXPECT_EQ(h.sheet->NextButton()->text(), "&Далее >");
    // Alt with the underlined letter, typed as a Russian keyboard types it.
    const auto pressAccessKey = [](const QPushButton* button) {
        // mnemonic() turns the letter after the ampersand into an Alt combination, and key() takes
        // the bare letter out of it. For "&Далее >" that is Д, whose key code equals its Unicode
        // value; the event then carries the text "д" with Alt held down.
        const auto key = static_cast<Qt::Key>(QKeySequence::mnemonic(button->text())[0].key());
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key,
                            QString(QChar(key)).toLower(), Qt::AltModifier);
    };
    // A button pressed by its access key shows itself pressed for a moment before it acts.
    pressAccessKey(h.sheet->NextButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.sheet->CurrentIndex() == kClimatePage; }));
    pressAccessKey(h.sheet->BackButton());
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.sheet->CurrentIndex() == kIntroPage; }));
}

TEST_F(WizardKeyboardTest, TabGoesThroughAllResistancesThenAllCapacitances) {
    ASSERT_TRUE(testing::WalkTo(h, kInputCircuitsPage));
    // Fields() supplies the expected order, so this test ties the Tab order to the order of that
    // list.
    const auto& fields = h.Current<CPage4>()->Fields();
    ASSERT_EQ(QApplication::focusWidget(), fields[0]);
    // Starts at 1 because the first field already has the focus on arrival; each press must move
    // exactly one field further.
    for (std::size_t i = 1; i < fields.size(); ++i) {
        Press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), fields[i]) << "after " << i << " presses of Tab";
    }
}

}  // namespace
}  // namespace tesmar
