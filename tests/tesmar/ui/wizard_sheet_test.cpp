/*
 * Drives the wizard sheet as an operator would, by clicking its buttons and filling its pages,
 * then compares titles, the current page, message texts, recorder writes and files on disk with
 * exact expectations. A harness supplies the sheet together with a scripted recorder, scripted
 * prompts, a clock and a folder, and the sheet and pages share one record and one set of results
 * through it. Answers, passwords and register values have to be queued before the click that
 * consumes them. The walk tests use a fixture that opens the sheet first, while the closing,
 * resuming and opening tests build their own harness so that they can alter it before opening.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "tesmar/measure/tolerance_multiplier.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/setup_mode_switch.h"
#include "tesmar/ui/pages/climate_page.h"
#include "tesmar/ui/pages/input_circuits_page.h"
#include "tesmar/ui/pages/inspection_page.h"
#include "tesmar/ui/pages/insulation_page.h"
#include "tesmar/ui/pages/intro_page.h"
#include "tesmar/ui/pages/strength_page.h"
#include "tests/support/file_bytes.h"
#include "tests/tesmar/ui/paint_counter.h"
#include "tests/tesmar/ui/sheet_harness.h"

namespace tesmar {
namespace {

using ::testing::ElementsAre;

class WizardSheetTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so a sheet that fails to
    // open is reported once and its missing pages are never dereferenced.
    void SetUp() override { ASSERT_TRUE(h.sheet->Open()); }

    testing::SheetHarness h;
};

// Skipping does not mean that none of the skipped pages is built. The sheet activates the page
// just before its target and steps on from there, so the input circuits page exists afterwards
// while the insulation page does not.
TEST_F(WizardSheetTest, PeriodicWalkSkipsStepsThreeToFiveAndFinishWritesTheProtocol) {
    EXPECT_EQ(h.Title(), "Мастер поверки ВМ7.14");
    EXPECT_FALSE(h.sheet->BackButton()->isEnabled());
    h.Current<CIntroPage>()->KindList()->setCurrentIndex(1);
    h.sheet->NextButton()->click();
    EXPECT_EQ(h.record.kind, VerificationKind::Periodic);
    EXPECT_DOUBLE_EQ(ToleranceMultiplierFor(h.record.kind), 1.0);
    EXPECT_EQ(h.Title(), "Мастер поверки ВМ7.14 - Шаг 1");

    h.sheet->NextButton()->click();  // 20 °C, 50 %
    // The inspection page starts with No checked, and No would send the wizard to the instruments
    // page instead of onwards.
    h.Current<CPage2>()->YesButton()->click();
    h.sheet->NextButton()->click();
    EXPECT_EQ(h.sheet->CurrentIndex(), kConnectionPage);
    EXPECT_EQ(h.sheet->Page(kInsulationPage), nullptr);
    EXPECT_NE(h.sheet->Page(kInputCircuitsPage), nullptr) << "made active on the way";

    // Going back over the skipped range must land on the inspection page, and Yes has to be still
    // checked there for the next click to go forward again.
    h.sheet->BackButton()->click();
    EXPECT_EQ(h.sheet->CurrentIndex(), kInspectionPage);
    h.sheet->NextButton()->click();

    // The serial number spans more than one register, and 123 is put in the second. The title then
    // shows it padded to five digits, 00123, whereas the protocol's file name uses plain 123.
    h.recorder.registers[kRegSerialNumber + 1] = 123;
    ASSERT_TRUE(h.NextUntil(kClockPage));
    EXPECT_EQ(h.Title(), "Мастер поверки ВМ7.14 - Шаг 7 (Зав.№00123)");
    ASSERT_TRUE(h.NextUntil(kCompletionPage));
    EXPECT_EQ(h.Title(), "Мастер поверки ВМ7.14 - Завершение");
    EXPECT_TRUE(h.sheet->FinishButton()->isVisible());
    EXPECT_FALSE(h.sheet->NextButton()->isVisible());
    EXPECT_TRUE(h.prompts.shown.empty());

    h.sheet->FinishButton()->click();
    EXPECT_EQ(h.prompts.serialPrompts, 0) << "the connected recorder's number is known";
    EXPECT_EQ(h.sheet->result(), QDialog::Accepted);
    ASSERT_EQ(h.shell.opened.size(), 1u);
    const auto& file = h.shell.opened.front();
    EXPECT_EQ(file.parent_path(),
              std::filesystem::path(h.folder.path().toStdString()) / "Protocol");
    // The name contains the date and time, so this literal match depends on the harness supplying
    // a fixed time.
    EXPECT_EQ(file.filename().string(), "Поверка ВМ7.14 Зав№123 от 15_12_2026 0905.htm");
    QFile written(QString::fromStdString(file.string()));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("windows-1251"));
}

TEST_F(WizardSheetTest, FailedClimateLandsOnInstrumentsWithoutSerialAndBackReturns) {
    h.sheet->NextButton()->click();
    // One degree above the upper limit of 25 named in the message; the same test later enters 25
    // itself, which passes, so the limit is inclusive.
    h.Current<CPage1>()->TemperatureList()->setCurrentText("26");
    h.sheet->NextButton()->click();

    EXPECT_THAT(h.prompts.Texts(),
                ElementsAre("Условия поверки не соответствуют установленным требованиям:\n"
                            "температура - от 15 до 25 °С,\nотн. влажность воздуха - от 30 до "
                            "80 %.\nПоверка не может быть продолжена. "));
    EXPECT_EQ(h.prompts.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(h.sheet->CurrentIndex(), kInstrumentsPage);
    // The trailing space is part of the expected title: the step number is followed by it even
    // when there is no serial number to show.
    EXPECT_EQ(h.Title(), "Мастер поверки ВМ7.14 - Шаг 11 ");
    EXPECT_NE(h.sheet->Page(kDipsPage), nullptr);
    // The jump creates the page just before the instruments page and none of the earlier ones, so
    // the connection page was never reached.
    EXPECT_EQ(h.sheet->Page(kConnectionPage), nullptr);
    EXPECT_FALSE(h.results.climateOk);
    // The stored value is the failed page's index plus one: climate is page 1, so 2 is kept. Back
    // activates that page and then steps back once, which ends on the failed page.
    EXPECT_EQ(h.record.returnPageIndex, 2);

    h.sheet->BackButton()->click();
    EXPECT_EQ(h.sheet->CurrentIndex(), kClimatePage);
    EXPECT_EQ(h.Current<CPage1>()->TemperatureList()->currentText(), "26") << "entry kept";
    h.Current<CPage1>()->TemperatureList()->setCurrentText("25");
    h.sheet->NextButton()->click();
    EXPECT_EQ(h.sheet->CurrentIndex(), kInspectionPage);
    // Passing the check clears the return index to -1, so a later Back is no longer diverted to
    // the climate page.
    EXPECT_EQ(h.record.returnPageIndex, -1);
    EXPECT_TRUE(h.results.climateOk);
}

TEST_F(WizardSheetTest, ManualPagesStayOnBadNumbersAndJumpOnFailures) {
    ASSERT_TRUE(h.NextUntil(kInspectionPage));
    h.Current<CPage2>()->YesButton()->click();
    h.sheet->NextButton()->click();

    auto* insulation = h.Current<CPage3>();
    ASSERT_NE(insulation, nullptr);
    // The fields are still blank. Input that is not a number keeps the wizard on the page with the
    // focus on the offending field, unlike a value that fails the requirement, which jumps to the
    // instruments page.
    h.sheet->NextButton()->click();
    EXPECT_EQ(h.sheet->CurrentIndex(), kInsulationPage);
    EXPECT_THAT(h.prompts.Texts(), ElementsAre("Введите число."));
    EXPECT_EQ(h.sheet->focusWidget(), insulation->Fields()[3]) << "К0-К1 is checked first";
    for (QLineEdit* field : insulation->Fields()) {
        field->setText("2");
    }
    h.sheet->NextButton()->click();
    EXPECT_TRUE(h.results.insulationOk);

    // The page classes are not numbered in walking order: CPage5 comes after CPage3, and CPage4
    // after that.
    h.Current<CPage5>()->WithstoodBox()->click();
    h.sheet->NextButton()->click();
    auto* circuits = h.Current<CPage4>();
    ASSERT_NE(circuits, nullptr);
    // The first three values are the input resistances. 499 is the one below the 500 named in the
    // message, and a single value out of the three is enough to fail the page.
    const char* values[] = {"500", "499", "500", "200", "201", "200"};
    for (int i = 0; i < 6; ++i) {
        circuits->Fields()[static_cast<std::size_t>(i)]->setText(values[i]);
    }
    // The earlier complaint about a missing number is still recorded and would otherwise appear in
    // the exact list compared below.
    h.prompts.shown.clear();
    h.sheet->NextButton()->click();
    EXPECT_THAT(h.prompts.Texts(),
                ElementsAre("Сопротивление входных цепей было менее 500 кОм, что не "
                            "соответствует установленным требованиям.\nПоверка не может быть "
                            "продолжена."));
    EXPECT_EQ(h.sheet->CurrentIndex(), kInstrumentsPage);
    EXPECT_EQ(h.record.returnPageIndex, kInputCircuitsPage + 1);
    // The entered resistances are stored even though the check failed, in field order and as text.
    EXPECT_THAT(h.results.inputResistance, ElementsAre("500", "499", "500"));
    h.sheet->BackButton()->click();
    EXPECT_EQ(h.sheet->CurrentIndex(), kInputCircuitsPage);
}

TEST_F(WizardSheetTest, RefusedInspectionJumpsWithoutMessage) {
    ASSERT_TRUE(h.NextUntil(kInspectionPage));
    EXPECT_TRUE(h.Current<CPage2>()->NoButton()->isChecked());
    h.sheet->NextButton()->click();
    EXPECT_EQ(h.sheet->CurrentIndex(), kInstrumentsPage);
    EXPECT_TRUE(h.prompts.shown.empty());
}

TEST_F(WizardSheetTest, CancelAnsweredNoKeepsEveryEntry) {
    ASSERT_TRUE(h.NextUntil(kInspectionPage));
    h.Current<CPage2>()->YesButton()->click();
    h.sheet->NextButton()->click();
    auto* insulation = h.Current<CPage3>();
    insulation->Fields()[0]->setText("15");
    insulation->Fields()[3]->setText("7");

    // Scripted answers are queued before the click because the question is answered while the
    // click is being handled.
    h.prompts.answers = {Answer::No};
    h.sheet->CancelButton()->click();
    EXPECT_THAT(h.prompts.Texts(), ElementsAre("Закрыть программу?"));
    EXPECT_EQ(h.prompts.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(h.sheet->isVisible());
    EXPECT_EQ(h.sheet->CurrentIndex(), kInsulationPage);
    EXPECT_EQ(insulation->Fields()[0]->text(), "15");
    EXPECT_EQ(insulation->Fields()[3]->text(), "7");
    // Comparing pointers shows that the page object itself survived, not merely that a new page
    // was filled with the same text.
    EXPECT_TRUE(h.Current<CPage3>() == insulation);
    h.sheet->BackButton()->click();
    EXPECT_TRUE(h.Current<CPage2>()->YesButton()->isChecked());
    EXPECT_TRUE(h.recorder.calls.empty()) << "no recorder traffic";
}

// The port has not been opened here, so Yes closes the sheet within the click and no event
// processing is needed before checking the result.
TEST(WizardSheetClosing, YesBeforeAnyPortWasOpenedClosesWithoutRecorderTraffic) {
    testing::SheetHarness h;
    ASSERT_TRUE(h.sheet->Open());
    h.prompts.answers = {Answer::Yes};
    h.sheet->CancelButton()->click();
    EXPECT_FALSE(h.sheet->isVisible());
    EXPECT_EQ(h.sheet->result(), QDialog::Rejected);
    EXPECT_TRUE(h.recorder.calls.empty());
}

TEST(WizardSheetClosing, YesAfterThePortWasOpenedStepsTheRecorderToSetupMode) {
    testing::SheetHarness h;
    ASSERT_TRUE(h.sheet->Open());
    // Marking the port as open in the record is enough to make closing consult the recorder; the
    // connection page need not be walked.
    h.record.portOpen = true;
    h.recorder.registers[kRegOperatingMode] = kOperatingModeWork;
    h.prompts.answers = {Answer::Yes, Answer::Yes};  // close, then the mode change
    // The password matches the recorder model's own, so the login succeeds and leaves the record
    // logged in.
    h.prompts.passwords = {h.recorder.password};
    h.sheet->CancelButton()->click();

    // The steps follow the window's timer; the wizard closes once the recorder reads 0.
    QTRY_VERIFY(!h.sheet->isVisible());
    EXPECT_EQ(h.sheet->result(), QDialog::Rejected);
    // Starting from work mode, the switch writes 2, then 3, then 0; the intermediate modes are
    // part of the expected sequence, not just the final one.
    EXPECT_THAT(h.recorder.WritesTo(kRegOperatingMode), ElementsAre(2, 3, 0));
    EXPECT_FALSE(h.prompts.waitCursor);
    ASSERT_EQ(h.prompts.shown.size(), 2u);
    EXPECT_EQ(h.prompts.shown[0].text, "Закрыть программу?");
    EXPECT_EQ(h.prompts.shown[1].text, kTextSetupModeWarning);
    EXPECT_TRUE(h.record.loggedIn);
}

TEST(WizardSheetClosing, TheWindowPaintsWhileTheRecorderIsSteppedAndCancelClosesAtOnce) {
    testing::SheetHarness h;
    ASSERT_TRUE(h.sheet->Open());
    h.record.portOpen = true;
    // Keeps the switch from finishing, so the test can observe the window while stepping is still
    // under way.
    h.KeepRecorderBusyInWorkMode();
    h.prompts.answers = {Answer::Yes, Answer::Yes};
    h.sheet->CancelButton()->click();
    ASSERT_TRUE(h.sheet->isVisible()) << "the switch goes on between the window's events";
    EXPECT_TRUE(h.prompts.waitCursor);
    EXPECT_FALSE(h.sheet->NextButton()->isEnabled());

    testing::PaintCounter counter(h.sheet.get());
    h.sheet->update();
    QTRY_VERIFY(counter.paints > 0);
    // The count of remaining busy answers falls as the recorder is polled. If it is 10 here, the
    // wait below ends at 7 or less, that is, after at least three more answers were used up.
    const auto before = h.BusyAnswersLeft();
    QTRY_VERIFY(h.BusyAnswersLeft() + 2 < before);  // polled again since

    // While the switch is running, a second Cancel abandons it and closes at once, leaving the
    // mode writes at the first one, 2.
    h.sheet->CancelButton()->click();
    EXPECT_FALSE(h.sheet->isVisible()) << "closed without waiting for the recorder";
    EXPECT_EQ(h.sheet->result(), QDialog::Rejected);
    EXPECT_EQ(h.prompts.shown.size(), 2u) << "no second question";
    EXPECT_FALSE(h.prompts.waitCursor);
    EXPECT_THAT(h.recorder.WritesTo(kRegOperatingMode), ElementsAre(2));
}

TEST(WizardSheetClosing, SilentRecorderDoesNotKeepTheProgramOpen) {
    testing::SheetHarness h;
    ASSERT_TRUE(h.sheet->Open());
    h.record.portOpen = true;
    // Every read times out, so the operating mode cannot be learned. Closing then goes ahead
    // without the mode change warning, which is why one queued answer suffices.
    h.recorder.failEvery[testing::RecorderModel::kRead] = testing::Timeout();
    h.prompts.answers = {Answer::Yes};
    h.sheet->CancelButton()->click();
    EXPECT_FALSE(h.sheet->isVisible());
    EXPECT_THAT(h.prompts.Texts(), ElementsAre("Закрыть программу?")) << "no error shown";
}

// Да at "Закрыть программу?" (its default button: Escape, then Enter) keeps what was entered in
// the folder of unfinished verifications, and the operator hears where and how to take it back.
TEST(WizardSheetClosing, YesKeepsTheVerificationAsideAndSaysWhere) {
    testing::SheetHarness h;
    // Progress keeping is switched on before the sheet opens, so the walk that follows is recorded
    // from its start.
    h.KeepProgress();
    ASSERT_TRUE(h.sheet->Open());
    ASSERT_TRUE(h.NextUntil(kInspectionPage));
    h.Current<CPage2>()->YesButton()->click();
    h.sheet->NextButton()->click();
    ASSERT_EQ(h.sheet->CurrentIndex(), kInsulationPage);
    h.prompts.answers = {Answer::Yes};
    QTest::keyClick(h.sheet.get(), Qt::Key_Escape);
    EXPECT_FALSE(h.sheet->isVisible());

    const std::filesystem::path unfinished = h.DataFolder() / kUnfinishedFolderName;
    std::vector<std::filesystem::path> kept;
    // The folder is listed because the test does not know the kept file's name beforehand; exactly
    // one entry is expected, and the notice must quote its path.
    for (const auto& entry : std::filesystem::directory_iterator(unfinished)) {
        kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    // The working progress file must be gone once the verification has been put aside, so the same
    // entries are not left in two places.
    EXPECT_FALSE(std::filesystem::exists(h.progressFile->Path()));
    ASSERT_EQ(h.prompts.shown.size(), 2u);
    EXPECT_EQ(h.prompts.shown[1].text,
              "Поверка не завершена. Введенные данные сохранены в файле\n" + kept[0].string() +
                  "\nЕе можно продолжить позже, запустив программу командой\n" +
                  ResumeCommand(kept[0]));

    // And the command brings it back where it was.
    testing::ScriptedPrompts later;
    // A second ProgressFile on the same folder plays the part of a later start, with prompts of
    // its own so that its messages stay apart from those already checked.
    ProgressFile file(h.DataFolder(), later, h.clock);
    const auto back = file.TakeBack(kept[0]);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->page, kInsulationPage);
    EXPECT_TRUE(back->steps.inspectionConfirmed);
}

// A verification carried on onto the instruments page is kept from there: a crash after the first
// keystroke brings it back onto that page, not the first one.
TEST(WizardSheetResuming, TheFirstChangeAfterAResumeKeepsThePageItOpenedOn) {
    testing::SheetHarness h;
    // The state a failed climate check leaves behind: the instruments page is current and Back is
    // to return to the climate page.
    h.record.returnPageIndex = kClimatePage + 1;
    h.KeepProgress({kInstrumentsPage, h.clock.Now()});
    ASSERT_TRUE(h.sheet->Open(kInstrumentsPage));
    // Called with no page change after opening, so the page written to the file has to come from
    // the one passed to Open.
    h.context.KeepProgress();
    EXPECT_EQ(ParseProgressFile(testing::ReadBytes(h.progressFile->Path())).page, kInstrumentsPage);
}

TEST(WizardSheetOpening, AttachesTheServerTracingFramesWithTheDebugFlag) {
    for (const bool debug : {false, true}) {
        // A fresh harness for each flag value, so tracing set in one pass cannot carry over to the
        // other.
        testing::SheetHarness h;
        h.record.debug = debug;
        ASSERT_TRUE(h.sheet->Open());
        EXPECT_EQ(h.recorder.trace, debug ? kTraceFrames : 0);
        EXPECT_EQ(h.sheet->CurrentIndex(), kIntroPage);
        EXPECT_TRUE(h.prompts.shown.empty());
    }
}

TEST(WizardSheetOpening, MissingServerEndsTheProgramWithItsText) {
    testing::SheetHarness h;
    h.context.recorder = nullptr;
    // Run is used instead of Open because the exit code is what matters; it must return before the
    // first page is created.
    EXPECT_EQ(h.sheet->Run(), CTesmarSheet::kServerMissing);
    EXPECT_THAT(h.prompts.Texts(), ElementsAre("Модуль протокола Modbus не установлен"));
    EXPECT_EQ(h.prompts.shown[0].caption, "Поверка");
    EXPECT_EQ(h.sheet->Page(kIntroPage), nullptr);
}

// Pages that log their handlers, to show which pages the sheet makes active on its way.
class LoggingPage final : public WizardPage {
public:
    LoggingPage(int index, NextVerdict verdict, std::vector<std::string>& log)
        : index_(index), verdict_(verdict), log_(log) {
        log_.push_back("create " + std::to_string(index_));
    }
    void OnSetActive() override { log_.push_back("set " + std::to_string(index_)); }
    void OnKillActive() override { log_.push_back("kill " + std::to_string(index_)); }
    NextVerdict OnWizardNext() override { return verdict_; }

private:
    int index_;
    NextVerdict verdict_;
    // Refers to the test's own vector, which therefore has to outlive the pages.
    std::vector<std::string>& log_;
};

TEST(WizardSheetHandlers, PagesOnTheWayAreCreatedOnceAndActivatedAndDeactivated) {
    testing::SheetHarness h;
    std::vector<std::string> log;
    // A separate sheet with its own page factory works on the harness's context; the harness's own
    // sheet stays unopened. Only the climate page returns Fail, which forces the jump.
    CTesmarSheet sheet(h.context, [&log](int index, WizardContext&) -> WizardPage* {
        return new LoggingPage(index, index == kClimatePage ? NextVerdict::Fail : NextVerdict::Pass,
                               log);
    });
    ASSERT_TRUE(sheet.Open());
    sheet.NextButton()->click();
    // Drops the entries from opening and the first step, so the list below covers the failing
    // click alone.
    log.clear();
    sheet.NextButton()->click();  // the climate check fails
    // From page 1 to page 11 by way of 10: the page before the target is created, activated and
    // deactivated before the target itself is activated.
    EXPECT_THAT(log,
                ElementsAre("kill 1", "create 10", "set 10", "kill 10", "create 11", "set 11"));
    log.clear();
    sheet.BackButton()->click();
    // Back goes through page 2, the stored return index, and steps down to 1. Page 2 is new and
    // logs its creation, whereas page 1 already exists and is only activated.
    EXPECT_THAT(log, ElementsAre("kill 11", "create 2", "set 2", "kill 2", "set 1"));
    log.clear();
    sheet.NextButton()->click();  // fails again: the pages exist by now
    EXPECT_THAT(log, ElementsAre("kill 1", "set 10", "kill 10", "set 11"));
}

}  // namespace
}  // namespace tesmar
