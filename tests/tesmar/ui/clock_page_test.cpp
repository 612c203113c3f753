/*
 * Tests the wizard's clock page over an in-memory recorder and a fake clock. The fixture walks the
 * wizard to the page and clears the call log, so each test sees only the traffic the page itself
 * causes. The page has two activities that share the recorder: a periodic refresh that reads the
 * clock, and an apply that writes it, which may first need a login or a change of operating mode.
 * An apply continues across turns of the event loop, so tests wait for Applying to become false
 * before they look at the writes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>

#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/setup_mode_switch.h"
#include "tesmar/ui/pages/clock_page.h"
#include "tests/tesmar/ui/paint_counter.h"
#include "tests/tesmar/ui/sheet_harness.h"

namespace tesmar {
namespace {

using ::testing::ElementsAre;
using testing::RecorderModel;

// The clock page as the wizard shows it after connecting, over the in-memory recorder; the fake
// clock reads 15.12.2026 09:05:00.
class ClockPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The low word of the serial number, which the title shows padded to five digits as 00123.
        h.recorder.registers[kRegSerialNumber + 1] = 123;
        ASSERT_TRUE(h.sheet->Open());
        ASSERT_TRUE(h.ReachConnectionPageOfAPeriodicRun());
        h.sheet->NextButton()->click();
        ASSERT_EQ(h.sheet->CurrentIndex(), kClockPage);
        // Borrowed from the wizard, which the harness holds; the tests never delete it.
        page = h.Current<CPage7>();
        ASSERT_NE(page, nullptr);
        // Drops the traffic of connecting, so tests can demand an empty log or an exact list of
        // writes.
        h.recorder.calls.clear();
    }

    // The order is sync, manual, time, date, apply; the expected lists below depend on it.
    std::vector<bool> Enabled() const {
        return {page->SyncButton()->isEnabled(), page->ManualButton()->isEnabled(),
                page->TimeEdit()->isEnabled(), page->DateEdit()->isEnabled(),
                page->ApplyButton()->isEnabled()};
    }
    // Joins the words of every write that starts at the clock register, in order. One setting
    // gives two words, high then low, so a second write would show as extra words.
    std::vector<std::int32_t> ClockWrites() const {
        std::vector<std::int32_t> words;
        for (const auto& c : h.recorder.calls) {
            if (c.kind == RecorderModel::kWrite && c.reg == kRegClock) {
                words.insert(words.end(), c.values.begin(), c.values.end());
            }
        }
        return words;
    }

    testing::SheetHarness h;
    CPage7* page = nullptr;
};

TEST_F(ClockPageTest, StartsWithKeepAndSyncCheckedAndEveryControlEnabled) {
    EXPECT_EQ(h.Title(), "Мастер поверки ВМ7.14 - Шаг 7 (Зав.№00123)");
    EXPECT_TRUE(page->KeepButton()->isChecked());
    EXPECT_TRUE(page->SyncButton()->isChecked());
    EXPECT_FALSE(page->ChangeButton()->isChecked());
    EXPECT_FALSE(page->ManualButton()->isChecked());
    // The initial state is not what the same choices give after a click: time and date are enabled
    // although sync is checked, and apply although keep is.
    EXPECT_THAT(Enabled(), ElementsAre(true, true, true, true, true));
    EXPECT_EQ(page->ChangeButton()->text(), "Изменить");
    EXPECT_EQ(page->KeepButton()->text(), "Оставить без изменений");
    EXPECT_EQ(page->SyncButton()->text(), "Синхронизировать с временем компьютера");
    EXPECT_EQ(page->ManualButton()->text(), "Ввести вручную");
    EXPECT_EQ(page->ApplyButton()->text(), "Применить");
    EXPECT_TRUE(page->RecorderTimeField()->isReadOnly());
    EXPECT_TRUE(page->ComputerTimeField()->isReadOnly());
    // The pickers start at the PC's time.
    EXPECT_EQ(page->DateEdit()->date(), QDate(2026, 12, 15));
    EXPECT_EQ(page->TimeEdit()->time(), QTime(9, 5, 0));
}

TEST_F(ClockPageTest, TheChoicesEnableWhatTheyNeed) {
    // Enabled: sync, manual, time, date, apply.
    page->ChangeButton()->click();
    // Sync is still checked, so the first click on change switches the time and date pickers off.
    EXPECT_THAT(Enabled(), ElementsAre(true, true, false, false, true));
    page->ManualButton()->click();
    EXPECT_THAT(Enabled(), ElementsAre(true, true, true, true, true));
    page->KeepButton()->click();
    // Keep disables the sync and manual buttons too but leaves their checked state alone, which is
    // why manual is in force again after the next click.
    EXPECT_THAT(Enabled(), ElementsAre(false, false, false, false, false));
    page->ChangeButton()->click();
    EXPECT_THAT(Enabled(), ElementsAre(true, true, true, true, true)) << "manual is kept";
    page->SyncButton()->click();
    EXPECT_THAT(Enabled(), ElementsAre(true, true, false, false, true));
    EXPECT_TRUE(page->ChangeButton()->isChecked()) << "the two pairs are apart";
}

TEST_F(ClockPageTest, RefreshesEverySecondWhileActive) {
    EXPECT_TRUE(page->RefreshTimer().isActive());
    EXPECT_EQ(page->RefreshTimer().intervalAsDuration(), CPage7::kRefreshInterval);
    // The first tick comes from the page's own timer.
    QTRY_COMPARE_WITH_TIMEOUT(page->RecorderTimeField()->text(), QString("01.01.2000 00:00:00"),
                              3000);
    EXPECT_EQ(page->ComputerTimeField()->text(), "15.12.2026 09:05:00");

    // The second register is the low word, so 10 means ten seconds after the start of 2000.
    h.recorder.registers[kRegClock + 1] = 10;
    h.clock.now.second = 1;
    page->Refresh();
    EXPECT_EQ(page->RecorderTimeField()->text(), "01.01.2000 00:00:10");
    EXPECT_EQ(page->ComputerTimeField()->text(), "15.12.2026 09:05:01");
    EXPECT_TRUE(page->RefreshTimer().isActive());
    EXPECT_TRUE(h.prompts.shown.empty());

    h.sheet->NextButton()->click();
    EXPECT_EQ(h.sheet->CurrentIndex(), kTrianglePage) << "the page never refuses Next";
    EXPECT_FALSE(page->RefreshTimer().isActive());
}

TEST_F(ClockPageTest, AFailedReadStopsTheRefreshUntilThePageIsEnteredAgain) {
    // One entry fails one read only; the clock can be read again once the page is re-entered.
    h.recorder.failures[RecorderModel::kRead] = {testing::Timeout()};
    page->Refresh();
    EXPECT_THAT(h.prompts.Texts(), ElementsAre("Таймаут приема пакета"));
    EXPECT_EQ(h.prompts.shown[0].icon, MessageIcon::None);
    EXPECT_FALSE(page->RefreshTimer().isActive());
    EXPECT_TRUE(page->isVisible()) << "the page stays displayed";

    h.sheet->NextButton()->click();
    h.sheet->BackButton()->click();
    ASSERT_EQ(h.sheet->CurrentIndex(), kClockPage);
    // Entering the page starts the timer again, whatever stopped it before.
    EXPECT_TRUE(page->RefreshTimer().isActive());
}

TEST_F(ClockPageTest, ApplyWritesTheTypedMomentAfterTheLogin) {
    // A single password is supplied, matching the one prompt counted below.
    h.prompts.passwords = {h.recorder.password};
    page->ChangeButton()->click();
    page->ManualButton()->click();
    page->DateEdit()->setDate(QDate(2000, 1, 1));
    page->TimeEdit()->setTime(QTime(0, 0, 10));
    page->ApplyButton()->click();
    QTRY_VERIFY(!page->Applying());
    // Ten seconds after 01.01.2000 00:00:00 is the number 10: high word 0, low word 10.
    EXPECT_THAT(ClockWrites(), ElementsAre(0, 10));
    EXPECT_EQ(h.prompts.passwordPrompts, 1);
    EXPECT_TRUE(h.prompts.shown.empty()) << "no message on success";
    EXPECT_TRUE(page->RefreshTimer().isActive()) << "the refresh goes on";
}

TEST_F(ClockPageTest, ApplyTakesThePcTimeWhenSynchronising) {
    // An existing login with its password lets the apply run without a prompt.
    h.record.loggedIn = true;
    h.record.password = h.recorder.password;
    page->ApplyButton()->click();  // the initial choices: keep, synchronise
    QTRY_VERIFY(!page->Applying());
    // 9845 days and 32700 seconds after the start of 2000 make 850640700 seconds, which is 12979 *
    // 65536 + 48956, or 0x32B3 and 0xBF3C.
    EXPECT_THAT(ClockWrites(), ElementsAre(0x32B3, 0xBF3C));  // 15.12.2026 09:05:00
}

// The page is not greyed while the refresh reads the clock: "Применить" pressed then is not
// lost; the setting follows the read's answer, and the refresh goes on after it.
TEST_F(ClockPageTest, ApplyPressedDuringTheRefreshsReadSetsTheClockOnceTheReadIsAnswered) {
    h.record.loggedIn = true;
    h.record.password = h.recorder.password;
    // The line now keeps requests unanswered until AnswerNext, which freezes the refresh in the
    // middle of its read.
    h.line.hold = true;
    page->Refresh();
    ASSERT_EQ(h.line.Waiting(), 1u) << "the refresh's read is under way";
    page->ApplyButton()->click();
    EXPECT_TRUE(ClockWrites().empty()) << "nothing beside the read";
    // Released before the read is answered, so the requests of the apply that follow are not held
    // as well.
    h.line.hold = false;
    ASSERT_TRUE(h.line.AnswerNext());
    QTRY_VERIFY(!page->Applying());
    EXPECT_THAT(ClockWrites(), ElementsAre(0x32B3, 0xBF3C));  // 15.12.2026 09:05:00
    EXPECT_TRUE(h.prompts.shown.empty());
    EXPECT_TRUE(page->RefreshTimer().isActive()) << "the refresh goes on";
}

TEST_F(ClockPageTest, TheWindowPaintsWhileTheRecorderIsSteppedAndTheWizardStaysOnThePage) {
    h.KeepRecorderBusyInWorkMode();
    // Answers the warning about the setup mode with Yes, so the apply goes on to switch the busy
    // recorder.
    h.prompts.answers = {Answer::Yes};
    page->ApplyButton()->click();
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kTextSetupModeWarning));
    ASSERT_TRUE(page->Applying());
    EXPECT_FALSE(page->RefreshTimer().isActive()) << "no clock reads between the mode steps";
    EXPECT_TRUE(h.prompts.waitCursor);

    testing::PaintCounter counter(h.sheet.get());
    h.sheet->update();
    QTRY_VERIFY(counter.paints > 0);
    const auto before = h.BusyAnswersLeft();
    // True once at least three more busy answers have been used up, which proves continued polling
    // and not just one late reply.
    QTRY_VERIFY(h.BusyAnswersLeft() + 2 < before);  // the polling goes on between the paints

    EXPECT_FALSE(h.sheet->BackButton()->isEnabled());
    EXPECT_FALSE(h.sheet->NextButton()->isEnabled());
    // Called directly because a disabled button would swallow a click; the wizard itself has to
    // refuse to leave the page.
    h.sheet->Back();
    h.sheet->Next();
    EXPECT_EQ(h.sheet->CurrentIndex(), kClockPage);
    EXPECT_TRUE(page->Applying());

    // Cancel answered No stops nothing: the setting goes on and writes the clock once the
    // recorder answers; then the operator may leave again.
    h.prompts.answers = {Answer::No};
    h.sheet->CancelButton()->click();
    EXPECT_TRUE(page->Applying());
    EXPECT_TRUE(h.prompts.waitCursor);
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kTextSetupModeWarning, "Закрыть программу?"));
    // Ends the busy answers, and the next poll lets the apply move on.
    h.recorder.failures[RecorderModel::kRead].clear();
    QTRY_VERIFY(!page->Applying());
    EXPECT_FALSE(h.prompts.waitCursor);
    // The same two texts as before: finishing the apply adds no message.
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kTextSetupModeWarning, "Закрыть программу?"));
    EXPECT_THAT(h.recorder.WritesTo(kRegOperatingMode), ElementsAre(2, 3, 0));
    // Two words are one clock setting, so the interrupted close did not cause a second write.
    EXPECT_EQ(ClockWrites().size(), 2u);
    // Waited for rather than checked at once, as the button may be enabled a little after the
    // apply ends.
    QTRY_VERIFY(h.sheet->BackButton()->isEnabled());
    h.sheet->BackButton()->click();
    EXPECT_EQ(h.sheet->CurrentIndex(), kConnectionPage);
}

TEST_F(ClockPageTest, ClosingTheWizardEndsTheApplyBeforeItsOwnSwitch) {
    h.KeepRecorderBusyInWorkMode();
    h.prompts.answers = {Answer::Yes};
    page->ApplyButton()->click();
    ASSERT_TRUE(page->Applying());

    // Makes the harness note whether an exchange was under way when the close question came up.
    // The value is optional, so a question never asked differs from one asked while the line was
    // idle.
    h.WatchTheCloseQuestion();
    h.prompts.answers = {Answer::Yes};  // close
    h.sheet->CancelButton()->click();
    EXPECT_EQ(h.exchangeAtCloseQuestion, std::optional(true)) << "asked while the setting goes on";
    // Checked without waiting: the apply has ended by the time the click returns.
    EXPECT_FALSE(page->Applying()) << "Yes stopped it at its next answer";
    EXPECT_FALSE(page->RefreshTimer().isActive());
    // The closing switch finds the recorder busy and, silently, lets the program end.
    QTRY_VERIFY(!h.sheet->isVisible());
    EXPECT_THAT(h.prompts.Texts(), ElementsAre(kTextSetupModeWarning, "Закрыть программу?"));
    // Only the first mode write is there, against three in a full apply, so neither the stopped
    // apply nor the closing switch got any further.
    EXPECT_THAT(h.recorder.WritesTo(kRegOperatingMode), ElementsAre(2));
}

TEST_F(ClockPageTest, TheSimulatorShowsOnlyThePcTimeAndApplyDoesNothing) {
    h.record.simulator = true;
    page->Refresh();
    EXPECT_EQ(page->RecorderTimeField()->text(), "");
    EXPECT_EQ(page->ComputerTimeField()->text(), "15.12.2026 09:05:00");
    // The choices are still the initial ones, which make a connected recorder's clock be written;
    // with the simulator the same click sends nothing.
    page->ApplyButton()->click();
    EXPECT_FALSE(page->Applying());
    EXPECT_TRUE(h.recorder.calls.empty());
    EXPECT_TRUE(h.prompts.shown.empty());
}

// Builds the page on its own, without the fixture, because the default locale has to be changed
// before the page is constructed.
TEST(ClockPageLocale, TheDateSpeaksRussianWhateverTheDesktopLocale) {
    const QLocale desktop;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    testing::SheetHarness h;
    CPage7 page(h.context);
    // Restored right after construction, so other tests keep their locale and the checks below see
    // only what the page fixed for itself.
    QLocale::setDefault(desktop);
    EXPECT_EQ(page.DateEdit()->locale().language(), QLocale::Russian);
    // Day and month differ, so a month-first format would show up in the text.
    page.DateEdit()->setDate(QDate(2026, 3, 8));
    EXPECT_EQ(page.DateEdit()->text(), "08.03.2026");
    page.TimeEdit()->setTime(QTime(7, 5, 9));
    EXPECT_EQ(page.TimeEdit()->text(), "07:05:09");
    // Only moments the recorder's clock can hold are offered.
    EXPECT_EQ(page.DateEdit()->minimumDate(), QDate(2000, 1, 1));
    // The count is 32 bits of seconds from the start of 2000 and runs out on 07.02.2136 at
    // 06:28:15. The day before is the last on which any time of day fits.
    EXPECT_EQ(page.DateEdit()->maximumDate(), QDate(2136, 2, 6));
}

}  // namespace
}  // namespace tesmar
