/*
 * Shows each prompt as a modal dialog and translates what the operator did into the answer the
 * logic expects. Message builds its box from the tables of ToQtIcon and ButtonsOf, while Password
 * and SerialNumber each run a dialog of their own. All three share waitCursor_ with SetWaitCursor:
 * NormalCursorWhile takes the wait cursor off while a dialog is open and puts it back afterwards.
 */
#include "tesmar/ui/adapters/qt_operator_prompts.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

#include "tesmar/ui/widgets/password_dialog.h"
#include "tesmar/ui/widgets/serial_number_dialog.h"

namespace tesmar {

namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        // Leaves the switch for the return below, which also covers a value outside the
        // enumeration.
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Ties a Qt button to its caption and to the answer reported when it is clicked.
struct ButtonChoice {
    QMessageBox::StandardButton button;
    const char* text;
    Answer answer;
};

// The buttons of each set, first the default one, last the one Esc or closing the box stands for.
std::vector<ButtonChoice> ButtonsOf(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel:
            return {{QMessageBox::Ok, "OK", Answer::Ok},
                    {QMessageBox::Cancel, "Отмена", Answer::Cancel}};
        case MessageButtons::YesNo:
            return {{QMessageBox::Yes, "Да", Answer::Yes}, {QMessageBox::No, "Нет", Answer::No}};
        case MessageButtons::RetryCancel:
            return {{QMessageBox::Retry, "Повторить", Answer::Retry},
                    {QMessageBox::Cancel, "Отмена", Answer::Cancel}};
        // Shares the return after the switch, so the list is never empty and Message may use its
        // front and back.
        case MessageButtons::Ok:
            break;
    }
    return {{QMessageBox::Ok, "OK", Answer::Ok}};
}

// A box must not show the hourglass while it waits for the operator.
class NormalCursorWhile {
public:
    // Takes one cursor off the stack, and the destructor pushes one back. The flag must therefore
    // be true only when a wait cursor is on, or the two would not balance.
    explicit NormalCursorWhile(bool waitCursorOn) : restore_(waitCursorOn) {
        if (restore_) {
            QApplication::restoreOverrideCursor();
        }
    }
    ~NormalCursorWhile() {
        if (restore_) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    // A copy would push the wait cursor a second time when destroyed.
    NormalCursorWhile(const NormalCursorWhile&) = delete;
    NormalCursorWhile& operator=(const NormalCursorWhile&) = delete;

private:
    bool restore_;
};

}  // namespace

QtOperatorPrompts::QtOperatorPrompts(QWidget* owner) : owner_(owner) {}

// The override cursor belongs to the whole application and would outlast this object.
QtOperatorPrompts::~QtOperatorPrompts() {
    SetWaitCursor(false);
}

Answer QtOperatorPrompts::Message(const std::string& text, MessageIcon icon, MessageButtons buttons,
                                  const std::string& caption) {
    QMessageBox box(owner_);
    box.setWindowTitle(QString::fromStdString(caption));
    // Texts such as the server's last error are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    box.setIcon(ToQtIcon(icon));

    const std::vector<ButtonChoice> choices = ButtonsOf(buttons);
    std::vector<std::pair<QPushButton*, Answer>> answers;
    for (const ButtonChoice& choice : choices) {
        QPushButton* button = box.addButton(choice.button);
        // Replaces the standard button's own text with the caption from the table; the Cyrillic
        // captions are read as UTF-8.
        button->setText(QString::fromUtf8(choice.text));
        answers.emplace_back(button, choice.answer);
    }
    // For YesNo, Enter gives Yes and Esc gives No. With a lone OK button both roles fall to it.
    box.setDefaultButton(answers.front().first);
    box.setEscapeButton(answers.back().first);

    const NormalCursorWhile normalCursor(waitCursor_);
    box.exec();
    // Buttons are compared by pointer, so the result does not depend on their captions or on what
    // exec() returns.
    for (const auto& [button, answer] : answers) {
        if (box.clickedButton() == button) {
            return answer;
        }
    }
    return choices.back().answer;
}

// Gives no value when the dialog is left without being accepted, which keeps that apart from any
// number entered, zero included.
std::optional<std::uint32_t> QtOperatorPrompts::Password() {
    CPassword dialog(owner_);
    const NormalCursorWhile normalCursor(waitCursor_);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Value();
}

std::int32_t QtOperatorPrompts::SerialNumber() {
    CSerialNum dialog(owner_);
    const NormalCursorWhile normalCursor(waitCursor_);
    // The result of exec() is not looked at: Number() is returned however the dialog was closed.
    dialog.exec();
    return dialog.Number();
}

void QtOperatorPrompts::SetWaitCursor(bool on) {
    // The override cursor is a stack: push and pop once each, however often the logic asks.
    if (on == waitCursor_) {
        return;
    }
    // Records whether this object has a cursor on the stack; the prompts and the destructor rely
    // on it.
    waitCursor_ = on;
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace tesmar
