#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "tesmar/ui/widgets/serial_number_dialog.h"
#include "tests/tesmar/ui/widgets/modal.h"
#include "tests/tesmar/ui/widgets/window_activation.h"

namespace tesmar {
namespace {

class SerialNumberDialogTest : public ::testing::Test {
protected:
    QLineEdit* Field() { return dialog.findChild<QLineEdit*>(QStringLiteral("serialNumber")); }
    QPushButton* Ok() { return dialog.findChild<QPushButton*>(); }
    void Type(const QString& text) {
        Field()->selectAll();
        QTest::keyClicks(Field(), text);
    }

    CSerialNum dialog;
};

TEST_F(SerialNumberDialogTest, AsksForTheNumberWithOkOnly) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Введите зав. номер регистратора"));
    const auto labels = dialog.findChildren<QLabel*>();
    EXPECT_TRUE(std::ranges::any_of(labels, [](const QLabel* label) {
        return label->text() == QStringLiteral("Зав.№") && label->isVisibleTo(label->window());
    }));
    EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 1) << "no Cancel button";
    EXPECT_EQ(Ok()->text(), QStringLiteral("OK"));
    EXPECT_FALSE(Ok()->isEnabled());
    EXPECT_EQ(dialog.Number(), 0);
    EXPECT_EQ(Field()->text(), QStringLiteral("0"));
}

struct TypedCase {
    const char* text;
    std::int32_t number;  // starting from 77
    bool notANumber = false;
};

void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << "text=" << c.text;
}

class SerialNumberTypedTest : public SerialNumberDialogTest,
                              public ::testing::WithParamInterface<TypedCase> {};

// As the framework's integer exchange takes a field: a whole number becomes the number; anything
// else brings the standard message, and the last number stays. OK follows the number alone.
TEST_P(SerialNumberTypedTest, TheNumberFollowsEveryWholeNumberAndOkAPositiveOne) {
    Type(QStringLiteral("77"));
    QStringList told;
    if (GetParam().notANumber) {
        tesmar::testing::WhenModalShows([&told](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            told << box->windowTitle() << box->text();
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            ASSERT_EQ(box->buttons().size(), 1);
            EXPECT_EQ(box->buttons()[0]->text(), QStringLiteral("OK"));
            box->buttons()[0]->click();
        });
    }
    // The whole text at once, as a paste would bring it.
    Field()->setText(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(dialog.Number(), GetParam().number);
    EXPECT_EQ(Ok()->isEnabled(), GetParam().number > 0);
    EXPECT_EQ(Field()->text(), QString::fromUtf8(GetParam().text)) << "the text stays as typed";
    if (GetParam().notANumber) {
        EXPECT_EQ(told,
                  (QStringList{QStringLiteral("Поверка"), QStringLiteral("Введите целое число.")}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SerialNumberTypedTest,
    ::testing::Values(TypedCase{"1", 1}, TypedCase{"12345", 12345},
                      TypedCase{"2147483647", 2147483647}, TypedCase{" 42 ", 42}, TypedCase{"0", 0},
                      TypedCase{"-5", -5},
                      // Not a whole number: the number stays as it was, and so OK stays on.
                      TypedCase{"", 77, true}, TypedCase{"abc", 77, true},
                      TypedCase{"12x", 77, true}, TypedCase{"1.5", 77, true},
                      TypedCase{"2147483648", 77, true}));

TEST_F(SerialNumberDialogTest, ANonNumberAfterZeroKeepsOkOff) {
    Type(QStringLiteral("0"));
    tesmar::testing::WhenModalShows([](QWidget* modal) { modal->close(); });
    Field()->setText(QStringLiteral("x"));
    EXPECT_EQ(dialog.Number(), 0);
    EXPECT_FALSE(Ok()->isEnabled());
}

// Shown and active, as at Finish: the message leaves the number and OK as they were once it is
// answered, and the operator goes on typing in the field.
TEST_F(SerialNumberDialogTest, AfterTheMessageOkStaysOnAndTheFieldTakesTheNextKey) {
    ASSERT_TRUE(testing::ShowActive(dialog));
    Type(QStringLiteral("123"));
    ASSERT_TRUE(Ok()->isEnabled());
    tesmar::testing::WhenModalShows([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); });
    QTest::keyClicks(Field(), QStringLiteral("z"));
    EXPECT_EQ(dialog.Number(), 123);
    EXPECT_TRUE(Ok()->isEnabled());
    // The window manager makes the dialog active again once its message is gone (the offscreen
    // platform leaves that to the test): that is no new activation of the dialog.
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(Ok()->isEnabled());
    EXPECT_TRUE(Field()->hasFocus());
}

TEST_F(SerialNumberDialogTest, EveryActivationDisablesOkUntilTheNextChange) {
    ASSERT_TRUE(testing::ShowActive(dialog));
    Type(QStringLiteral("123"));
    ASSERT_TRUE(Ok()->isEnabled());

    ASSERT_TRUE(testing::ActivateAgain(dialog));
    EXPECT_FALSE(Ok()->isEnabled());
    EXPECT_EQ(dialog.Number(), 123);

    QTest::keyClicks(Field(), QStringLiteral("4"));
    EXPECT_TRUE(Ok()->isEnabled());
    EXPECT_EQ(dialog.Number(), 1234);
}

TEST_F(SerialNumberDialogTest, OkAcceptsTheNumber) {
    tesmar::testing::WhenModalShows([this](QWidget*) {
        Type(QStringLiteral("9"));
        QTest::keyClick(Field(), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Number(), 9);
}

}  // namespace
}  // namespace tesmar
