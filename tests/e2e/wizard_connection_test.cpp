/*
 * Connects the wizard to an emulator started with serial number 4242, then checks that the number
 * arrives in the record and, zero-padded to five digits, in the window title.
 */
#include <gtest/gtest.h>

#include "tests/e2e/wizard_session.h"

namespace tesmar::testing {
namespace {

TEST(WizardConnectionTest, ReachesTheClockPageWithTheRecordersSerialNumber) {
    WizardSession session({"--serial", "4242"});
    ASSERT_TRUE(session.emulator.Started());
    ASSERT_TRUE(session.ConnectPeriodic()) << ::testing::PrintToString(session.prompts.Texts());
    EXPECT_EQ(session.record.serialNumber, 4242);
    EXPECT_EQ(session.sheet->windowTitle().toStdString(),
              "Мастер поверки ВМ7.14 - Шаг 7 (Зав.№04242)");
    EXPECT_TRUE(session.prompts.shown.empty());
}

}  // namespace
}  // namespace tesmar::testing
