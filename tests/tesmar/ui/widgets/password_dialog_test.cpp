/*
 * Checks the entry of an eight-digit password: how the digits are packed into one number, and how
 * the dialog filters typing, enables OK and ends. The dialog tests work through the dialog's own
 * child widgets with simulated keys. Where a test needs exec(), it first queues its actions with
 * WhenModalShows, because exec() blocks until one of those actions closes the dialog.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tesmar/ui/widgets/password_dialog.h"
#include "tesmar/ui/widgets/password_value.h"
#include "tests/tesmar/ui/widgets/modal.h"
#include "tests/tesmar/ui/widgets/window_activation.h"

namespace tesmar {
namespace {

struct ValueCase {
    const char* digits;
    std::uint32_t value;
};

// GoogleTest finds this overload by the argument's type, so it has to stay in the namespace of
// ValueCase. Without it, a failure would show the raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << "digits=" << c.digits;
}

class PasswordValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(PasswordValueTest, HighHalfIsDigitsOneToFourLowHalfFiveToEight) {
    EXPECT_EQ(PasswordValue(GetParam().digits), GetParam().value);
}

// Each half is read as a decimal number, leading zeros included, and the first is multiplied by
// 65536: "00120034" gives 12 * 65536 + 34 = 786466. A half is at most 9999 and so fits in 16 bits.
// Digits after the eighth are ignored, as the ten-digit case shows.
INSTANTIATE_TEST_SUITE_P(Halves, PasswordValueTest,
                         ::testing::Values(ValueCase{"00000000", 0},
                                           ValueCase{"12345678", 1234u * 65536 + 5678},
                                           ValueCase{"00010002", 65536u + 2},
                                           ValueCase{"00120034", 12u * 65536 + 34},
                                           ValueCase{"09990001", 999u * 65536 + 1},
                                           ValueCase{"99999999", 9999u * 65536 + 9999},
                                           ValueCase{"1234567890", 1234u * 65536 + 5678}));

class PasswordDialogTest : public ::testing::Test {
protected:
    QLineEdit* Field() { return dialog.findChild<QLineEdit*>(QStringLiteral("password")); }
    // The caption must match in full; the result is null when no button carries it.
    QPushButton* Button(const QString& text) {
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == text) {
                return button;
            }
        }
        return nullptr;
    }
    bool OkEnabled() { return Button(QStringLiteral("OK"))->isEnabled(); }

    // GoogleTest builds a new fixture for each test, so every test begins with a fresh dialog.
    CPassword dialog;
};

TEST_F(PasswordDialogTest, ShowsCaptionMaskedFieldAndBothButtons) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Введите пароль (8 цифр)"));
    ASSERT_NE(Field(), nullptr);
    EXPECT_EQ(Field()->echoMode(), QLineEdit::Password);
    ASSERT_NE(Button(QStringLiteral("OK")), nullptr);
    ASSERT_NE(Button(QStringLiteral("Отмена")), nullptr);
    EXPECT_FALSE(OkEnabled());
}

TEST_F(PasswordDialogTest, KeepsOnlyAsciiDigitsAndTheCaretAfterThem) {
    QTest::keyClicks(Field(), QStringLiteral("1a2 -3"));
    EXPECT_EQ(Field()->text(), QStringLiteral("123"));
    EXPECT_EQ(dialog.Text(), QStringLiteral("123"));
    EXPECT_EQ(Field()->cursorPosition(), 3);

    // Digits of other scripts are not decimal digits of the password.
    Field()->insert(QStringLiteral("\u0664\u0665"));
    // QChar::isDigit() is true for both of these characters, so a filter built on it would let
    // them in.
    EXPECT_EQ(dialog.Text(), QStringLiteral("123"));

    // With the caret after the 1, the x is dropped and the 9 goes in right there, giving 1923 with
    // the caret at 2. A filter that moved the caret to the end while dropping the x would give
    // 1239.
    Field()->setCursorPosition(1);
    QTest::keyClicks(Field(), QStringLiteral("x9"));
    EXPECT_EQ(dialog.Text(), QStringLiteral("1923"));
    EXPECT_EQ(Field()->cursorPosition(), 2);
}

TEST_F(PasswordDialogTest, OkOnlyAtExactlyEightDigits) {
    QTest::keyClicks(Field(), QStringLiteral("1234567"));
    EXPECT_FALSE(OkEnabled()) << "seven digits";
    QTest::keyClicks(Field(), QStringLiteral("8"));
    EXPECT_TRUE(OkEnabled()) << "eight digits";
    QTest::keyClicks(Field(), QStringLiteral("9"));
    EXPECT_EQ(dialog.Text(), QStringLiteral("12345678")) << "a ninth digit is refused";
    EXPECT_TRUE(OkEnabled());
    QTest::keyClick(Field(), Qt::Key_Backspace);
    EXPECT_FALSE(OkEnabled()) << "one of eight deleted";
    QTest::keyClicks(Field(), QStringLiteral("x"));
    EXPECT_FALSE(OkEnabled()) << "a letter does not count as the eighth character";
}

TEST_F(PasswordDialogTest, EveryActivationPutsTheFocusInTheField) {
    ASSERT_TRUE(testing::ShowActive(dialog));
    // Takes the focus away from the field first, so that finding it there later proves the
    // activation moved it.
    Button(QStringLiteral("Отмена"))->setFocus();

    ASSERT_TRUE(testing::ActivateAgain(dialog));
    EXPECT_TRUE(Field()->hasFocus());
}

TEST_F(PasswordDialogTest, EightZerosAreAcceptedAsValueZero) {
    tesmar::testing::WhenModalShows([this](QWidget*) {
        QTest::keyClicks(Field(), QStringLiteral("00000000"));
        QTest::keyClick(Field(), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // Zero is a valid password value, so only the result of exec() tells acceptance from
    // cancelling.
    EXPECT_EQ(dialog.Value(), 0u);
}

TEST_F(PasswordDialogTest, EnterBeforeEightDigitsDoesNotAccept) {
    tesmar::testing::WhenModalShows([this](QWidget*) {
        QTest::keyClicks(Field(), QStringLiteral("0012"));
        // With four digits OK is disabled and Return has nothing to press. The dialog stays open
        // with its text, and the next four digits complete it to 00120034.
        QTest::keyClick(Field(), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClicks(Field(), QStringLiteral("0034"));
        QTest::keyClick(Field(), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Value(), 12u * 65536 + 34);
}

TEST_F(PasswordDialogTest, CancelAndEscapeReject) {
    for (const bool escape : {false, true}) {
        tesmar::testing::WhenModalShows([this, escape](QWidget*) {
            // Eight digits make the entry acceptable, so the rejection can come only from Cancel
            // or Esc.
            QTest::keyClicks(Field(), QStringLiteral("12345678"));
            if (escape) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                Button(QStringLiteral("Отмена"))->click();
            }
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected) << (escape ? "Esc" : "Отмена");
        // Both rounds share one dialog, so the field is emptied for the second round to start like
        // the first.
        Field()->clear();
    }
}

}  // namespace
}  // namespace tesmar
