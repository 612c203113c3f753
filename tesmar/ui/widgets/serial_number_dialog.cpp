/*
 * Asks for a whole number and keeps the last one that parsed in number_, which starts at 0 and is
 * what the caller reads. OnEdited parses each change and sets OK from number_, while changeEvent
 * disables OK again when the window is activated. The two share backFromMessage_, so that closing
 * the dialog's own message does not count as such an activation.
 */
#include "tesmar/ui/widgets/serial_number_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "tesmar/ui/widgets/dialog_units.h"

namespace tesmar {

CSerialNum::CSerialNum(QWidget* parent)
    : QDialog(parent), field_(new QLineEdit(this)), ok_(nullptr) {
    setWindowTitle(QStringLiteral("Введите зав. номер регистратора"));
    // Wide enough for the caption and the text whatever the desktop font.
    setMinimumWidth(DialogUnits(font()).X(160));

    field_->setObjectName(QStringLiteral("serialNumber"));
    field_->setText(QString::number(number_));
    field_->selectAll();

    auto* label = new QLabel(QStringLiteral("Зав.№"), this);
    label->setBuddy(field_);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok_->setDefault(true);
    ok_->setEnabled(false);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(field_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);

    // Connected last, so that writing the initial "0" above does not reach OnEdited while ok_ is
    // still null.
    connect(field_, &QLineEdit::textChanged, this, &CSerialNum::OnEdited);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    field_->setFocus();
}

void CSerialNum::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A number confirmed in an earlier activation must be confirmed again by typing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
        !std::exchange(backFromMessage_, false)) {
        ok_->setEnabled(false);
    }
}

void CSerialNum::OnEdited() {
    bool whole = false;
    // An empty field and a value beyond the int range fail here just as letters do: " 42 " gives
    // 42, but "" and "2147483648" bring the message.
    const int typed = field_->text().trimmed().toInt(&whole);
    if (whole) {
        number_ = typed;
    } else {
        // The framework's standard message of a failed integer exchange; the text stays as typed.
        QMessageBox message(QMessageBox::Warning, QStringLiteral("Поверка"),
                            QString::fromUtf8(kNotAWholeNumber), QMessageBox::Ok, this);
        message.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
        message.exec();
        // Set only when an activation is still to come. If the dialog is already active or has
        // been closed, a flag left behind would swallow the next real activation.
        backFromMessage_ = isVisible() && !isActiveWindow();
        field_->setFocus();
    }
    // Judged by the kept number, not the text: "12" followed by "12a" leaves 12 and OK enabled,
    // while 0 or a negative number disables it.
    ok_->setEnabled(number_ > 0);
}

}  // namespace tesmar
