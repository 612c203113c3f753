/*
 * Checks a modal progress dialog that its owner moves forward step by step and accepts once the
 * upper limit is reached. OwnerTick plays the owner's part without a timer, so a run of 60 ticks
 * needs no waiting. The tests of a whole run queue their ticks with WhenModalShows before exec(),
 * and the result of exec() then tells a finished run from a cancelled one.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "tesmar/ui/widgets/progress_dialog.h"
#include "tests/tesmar/ui/widgets/modal.h"

namespace tesmar {
namespace {

// What the owning page does on each tick of its one-second timer.
bool OwnerTick(CProcess& dialog) {
    dialog.Step();
    // The comparison comes after the step, so a duration of 60 is accepted on tick 60, not 61.
    // Testing for equality is enough because Step() stops at the upper limit: with a range of 0 to
    // 0 the position stays 0 and the first tick already matches.
    if (dialog.Position() == dialog.Range().second) {
        dialog.accept();
        return true;
    }
    return false;
}

TEST(ProgressDialogTest, ShowsTextBarAndCancel) {
    CProcess dialog(QStringLiteral("Идет измерение"), 60);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Поверка"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("text"))->text(),
              QStringLiteral("Идет измерение"));
    const auto* bar = dialog.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 60);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(dialog.findChild<QPushButton*>()->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(dialog.Range(), std::make_pair(0, 60));
    EXPECT_EQ(dialog.Position(), 0);
}

TEST(ProgressDialogTest, OwnerTicksCloseItWithOkExactlyAtTheDuration) {
    CProcess dialog(QStringLiteral("Идет измерение"), 60);
    int ticks = 0;
    tesmar::testing::WhenModalShows([&](QWidget*) {
        while (!OwnerTick(dialog)) {
            ++ticks;
            ASSERT_TRUE(dialog.isVisible()) << "closed early at tick " << ticks;
            ASSERT_EQ(dialog.findChild<QProgressBar*>()->value(), ticks);
            ASSERT_LT(ticks, 60);
        }
        // The loop body counts only ticks that left the dialog open, 59 of them; the accepting
        // tick is added here.
        ++ticks;
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(ticks, 60);
    EXPECT_EQ(dialog.Position(), 60);
}

TEST(ProgressDialogTest, AnEmptyDurationEndsAtTheFirstTick) {
    // A negative duration is treated like zero, giving the range 0 to 0.
    for (const int duration : {0, -3}) {
        CProcess dialog(QStringLiteral("x"), duration);
        EXPECT_EQ(dialog.Range(), std::make_pair(0, 0));
        EXPECT_TRUE(OwnerTick(dialog)) << "duration " << duration;
    }
}

TEST(ProgressDialogTest, StepsStopAtTheUpperLimit) {
    CProcess dialog(QStringLiteral("x"), 2);
    for (int i = 0; i < 5; ++i) {
        dialog.Step();
    }
    EXPECT_EQ(dialog.Position(), 2);
}

TEST(ProgressDialogTest, CancelEscapeAndClosingEndWithCancel) {
    enum class Way { Button, Escape, Close };
    for (const Way way : {Way::Button, Way::Escape, Way::Close}) {
        // A new dialog for each way, so that every round starts at position 0.
        CProcess dialog(QStringLiteral("x"), 60);
        tesmar::testing::WhenModalShows([&](QWidget*) {
            OwnerTick(dialog);
            switch (way) {
                case Way::Button:
                    dialog.findChild<QPushButton*>()->click();
                    break;
                case Way::Escape:
                    QTest::keyClick(&dialog, Qt::Key_Escape);
                    break;
                case Way::Close:
                    dialog.close();
                    break;
            }
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected) << static_cast<int>(way);
    }
}

TEST(ProgressDialogTest, EnterNeitherFinishesNorCancelsTheRun) {
    CProcess dialog(QStringLiteral("x"), 2);
    tesmar::testing::WhenModalShows([&](QWidget*) {
        QPushButton* cancel = dialog.findChild<QPushButton*>();
        // Focus on the button is the strictest case, since a push button in a dialog normally
        // reacts to Return when it has the focus. Both the main key and the keypad key are tried.
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
        QTest::keyClick(cancel, Qt::Key_Enter);
        EXPECT_TRUE(dialog.isVisible());
        // The condition does all the work. A duration of 2 ends the loop at the second tick, and
        // the limit of 10 keeps it finite if the end is never reached.
        for (int tick = 0; tick < 10 && !OwnerTick(dialog); ++tick) {
        }
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

}  // namespace
}  // namespace tesmar
