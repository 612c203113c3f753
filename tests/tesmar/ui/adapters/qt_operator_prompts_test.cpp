/*
 * Drives real Qt dialogs through QtOperatorPrompts and checks the answer each prompt hands back. A
 * prompt call returns only when its dialog closes, so a test first registers a callback with
 * WhenModalShows and then makes the call; the callback looks at the dialog and closes it by a
 * button or a key. What the callback sees is copied into locals of the test and compared once the
 * prompt has returned. The wait cursor is checked through Qt's application-wide override cursor.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "tesmar/ui/adapters/qt_operator_prompts.h"
#include "tests/tesmar/ui/widgets/modal.h"

namespace tesmar {
namespace {

// Compares the whole caption, so a text with a mnemonic ampersand in it would not match. The
// result is nullptr when no button fits, and the button still belongs to its window.
QPushButton* ButtonLabelled(QWidget* window, const QString& text) {
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

TEST(QtOperatorPromptsTest, MessageBoxShowsCaptionPlainTextAndIcon) {
    QtOperatorPrompts prompts;
    QString caption;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    // Both start values differ from the expected ones, so a callback that never ran shows up in
    // the comparisons.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    tesmar::testing::WhenModalShows([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        icon = box->icon();
        // The click closes the box and lets Message return; everything is copied out before it
        // because the box may be gone afterwards.
        box->defaultButton()->click();
    });
    // A last-error text that looks like markup must be shown literally.
    EXPECT_EQ(prompts.Message("Ошибка <b>7</b>", MessageIcon::Warning, MessageButtons::Ok,
                              kMessageCaption),
              Answer::Ok);
    EXPECT_EQ(caption, QStringLiteral("Поверка"));
    EXPECT_EQ(text, QStringLiteral("Ошибка <b>7</b>"));
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST(QtOperatorPromptsTest, EachButtonSetAnswersWhatWasChosen) {
    // One way to leave a box and the answer it must give. Esc maps to the answer that changes
    // least: Ok where there is no other button, No for a yes/no box, Cancel for the rest.
    struct Case {
        MessageButtons buttons;
        const char* press;  // a button's text, or nullptr for Esc
        Answer answer;
    };
    const Case cases[] = {
        {MessageButtons::Ok, "OK", Answer::Ok},
        {MessageButtons::Ok, nullptr, Answer::Ok},
        {MessageButtons::OkCancel, "OK", Answer::Ok},
        {MessageButtons::OkCancel, "Отмена", Answer::Cancel},
        {MessageButtons::OkCancel, nullptr, Answer::Cancel},
        {MessageButtons::YesNo, "Да", Answer::Yes},
        {MessageButtons::YesNo, "Нет", Answer::No},
        {MessageButtons::YesNo, nullptr, Answer::No},
        {MessageButtons::RetryCancel, "Повторить", Answer::Retry},
        {MessageButtons::RetryCancel, "Отмена", Answer::Cancel},
        {MessageButtons::RetryCancel, nullptr, Answer::Cancel},
    };
    QtOperatorPrompts prompts;
    for (const Case& c : cases) {
        const QString press = c.press ? QString::fromUtf8(c.press) : QString();
        tesmar::testing::WhenModalShows([&](QWidget* modal) {
            // A null string stands for Esc, so no caption is looked up in that case.
            if (press.isNull()) {
                QTest::keyClick(modal, Qt::Key_Escape);
                return;
            }
            QPushButton* button = ButtonLabelled(modal, press);
            // A failed assertion returns from the callback only, which keeps the click below off a
            // null pointer.
            ASSERT_NE(button, nullptr) << press.toStdString();
            button->click();
        });
        EXPECT_EQ(prompts.Message("Закрыть программу?", MessageIcon::Question, c.buttons,
                                  kMessageCaption),
                  c.answer)
            << static_cast<int>(c.buttons) << " " << (c.press ? c.press : "Esc");
    }
}

TEST(QtOperatorPromptsTest, PasswordGivesTheValueOrNothingWhenCancelled) {
    QtOperatorPrompts prompts;
    tesmar::testing::WhenModalShows([](QWidget* modal) {
        auto* field = modal->findChild<QLineEdit*>();
        // The first four digits are the high word and the last four the low word, both decimal:
        // 0012 and 0034 give 12 * 65536 + 34 = 786466.
        QTest::keyClicks(field, QStringLiteral("00120034"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_EQ(prompts.Password(), std::optional<std::uint32_t>(12u * 65536 + 34));

    tesmar::testing::WhenModalShows(
        [](QWidget* modal) { ButtonLabelled(modal, QStringLiteral("Отмена"))->click(); });
    // Cancel gives no value at all, so it cannot be confused with a typed password of zero.
    EXPECT_EQ(prompts.Password(), std::nullopt);
}

TEST(QtOperatorPromptsTest, SerialNumberIsTakenHoweverTheDialogCloses) {
    QtOperatorPrompts prompts;
    tesmar::testing::WhenModalShows([](QWidget* modal) {
        auto* field = modal->findChild<QLineEdit*>();
        // Selecting first makes the typed digits replace what the field holds instead of joining
        // it.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("1405"));
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    EXPECT_EQ(prompts.SerialNumber(), 1405);
}

TEST(QtOperatorPromptsTest, WaitCursorIsSetOnceAndGivesWayToPrompts) {
    {
        QtOperatorPrompts prompts;
        prompts.SetWaitCursor(true);
        // Qt stacks override cursors. A repeated request must not push a second one, or the single
        // SetWaitCursor(false) below would leave a wait cursor behind.
        prompts.SetWaitCursor(true);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

        bool arrowDuringBox = false;
        tesmar::testing::WhenModalShows([&](QWidget* modal) {
            // Has to be sampled while the box is open, since the wait cursor is back by the time
            // Message returns.
            arrowDuringBox = QApplication::overrideCursor() == nullptr;
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        prompts.Message("x", MessageIcon::Error, MessageButtons::Ok, kMessageCaption);
        EXPECT_TRUE(arrowDuringBox);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);

        prompts.SetWaitCursor(false);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        prompts.SetWaitCursor(true);
    }
    // Leaving the wait cursor on is undone when the prompts go away.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace tesmar
