/*
 * Drives the wizard to its clock page against the emulated recorder and checks that a wrong clock
 * is replaced by the PC's time. The recorder is first moved to 2020 and put to work, so applying
 * the change has to pass the setup mode warning and one password prompt. The result is read from
 * the page's own two time fields.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/setup_mode_switch.h"
#include "tesmar/ui/pages/clock_page.h"
#include "tests/e2e/wizard_session.h"

namespace tesmar::testing {
namespace {

// Text that does not fit the format gives an invalid date, which the caller has to check for.
QDateTime Shown(const QLineEdit* field) {
    return QDateTime::fromString(field->text(), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// Puts the emulated recorder to work behind the wizard's back, as a recording started earlier.
bool StartRecording(WizardSession& session) {
    RegisterArray password(2);
    password.PutAll(std::vector<std::int32_t>{1234, 5678});
    RegisterArray work(1);
    work.Set(0, kOperatingModeWork);
    // The password goes first, and && leaves the mode alone if that write fails.
    return session.Exchange(Request::Registers(1, kCodeWriteReadRegisters, kRegPassword, password))
               .Ok() &&
           session.Exchange(Request::Registers(1, kCodeWriteReadRegisters, kRegOperatingMode, work))
               .Ok();
}

TEST(WizardClockTest, SetsTheRecordersClockFromThePcThroughSetupModeAndTheDisplayFollows) {
    WizardSession session;
    ASSERT_TRUE(session.ConnectPeriodic()) << ::testing::PrintToString(session.prompts.Texts());
    auto* page = session.Current<CPage7>();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(session.Control("clock set 2020-01-01 00:00:00"), "ok 2020-01-01 00:00:00");
    // Waits until the page shows 2020, so the old display cannot satisfy the later comparison with
    // the PC's time.
    ASSERT_TRUE(WizardSession::WaitFor(
        [&] { return page->RecorderTimeField()->text().startsWith("01.01.2020"); }));
    ASSERT_TRUE(StartRecording(session));

    session.prompts.answers = {Answer::Yes};  // the warning before setup mode
    page->ChangeButton()->click();
    ASSERT_TRUE(page->SyncButton()->isChecked());
    page->ApplyButton()->click();
    ASSERT_TRUE(WizardSession::WaitFor([&] { return !page->Applying(); }));

    EXPECT_THAT(session.prompts.Texts(), ::testing::ElementsAre(kTextSetupModeWarning));
    EXPECT_EQ(session.prompts.passwordPrompts, 1);
    EXPECT_THAT(session.Control("status"), ::testing::HasSubstr("mode=0"));
    // The next refreshes show the recorder keeping the PC's time.
    ASSERT_TRUE(WizardSession::WaitFor([&] {
        const QDateTime recorder = Shown(page->RecorderTimeField());
        const QDateTime pc = Shown(page->ComputerTimeField());
        // secsTo gives 0 for an invalid date, so without the isValid checks an empty field would
        // pass as equal.
        return recorder.isValid() && pc.isValid() && std::abs(recorder.secsTo(pc)) <= 2;
    })) << page->RecorderTimeField()->text().toStdString()
        << " / " << page->ComputerTimeField()->text().toStdString();
    EXPECT_EQ(session.prompts.shown.size(), 1u) << "no message on success";
}

}  // namespace
}  // namespace tesmar::testing
