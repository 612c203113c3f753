#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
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
    bool okEnabled;
    std::int32_t number;  // starting from 77
    bool notANumber = false;
};

void PrintTo(const TypedCase& c, std::ostream* out) {
    *out << "text=" << c.text;
}

class SerialNumberTypedTest : public SerialNumberDialogTest,
                              public ::testing::WithParamInterface<TypedCase> {};

TEST_P(SerialNumberTypedTest, OkOnlyForAPositiveWholeNumber) {
    Type(QStringLiteral("77"));
    // The whole text at once, as a paste would bring it.
    Field()->setText(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(Ok()->isEnabled(), GetParam().okEnabled);
    EXPECT_EQ(dialog.Number(), GetParam().number);
    const auto* message = dialog.findChild<QLabel*>(QStringLiteral("notANumber"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->isVisibleTo(&dialog), GetParam().notANumber);
    EXPECT_EQ(message->text(), QStringLiteral("Введите целое число."));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SerialNumberTypedTest,
    ::testing::Values(TypedCase{"1", true, 1}, TypedCase{"12345", true, 12345},
                      TypedCase{"2147483647", true, 2147483647}, TypedCase{" 42 ", true, 42},
                      TypedCase{"0", false, 0}, TypedCase{"-5", false, -5},
                      // Not a whole number: the number stays as it was, OK stays off.
                      TypedCase{"", false, 77, true}, TypedCase{"abc", false, 77, true},
                      TypedCase{"12x", false, 77, true}, TypedCase{"1.5", false, 77, true},
                      TypedCase{"2147483648", false, 77, true}));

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
