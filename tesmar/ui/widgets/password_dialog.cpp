/*
 * Shows a masked password field whose every change passes through OnEdited, which strips the text
 * to ASCII digits, stores the result in text_ and decides whether OK is available. Value()
 * converts that stored text rather than the field, so the two agree only because OnEdited runs on
 * each change.
 */
#include "tesmar/ui/widgets/password_dialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "tesmar/ui/widgets/dialog_units.h"
#include "tesmar/ui/widgets/password_value.h"

namespace tesmar {

namespace {

constexpr int kPasswordDigits = 8;

// Only ASCII digits: other scripts' digits would not read as a decimal password.
QString AsciiDigits(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    return digits;
}

}  // namespace

CPassword::CPassword(QWidget* parent) : QDialog(parent), field_(new QLineEdit(this)), ok_(nullptr) {
    setWindowTitle(QStringLiteral("Введите пароль (8 цифр)"));
    // Wide enough for the caption and the text whatever the desktop font.
    setMinimumWidth(DialogUnits(font()).X(160));

    field_->setObjectName(QStringLiteral("password"));
    field_->setEchoMode(QLineEdit::Password);
    field_->setMaxLength(kPasswordDigits);

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    ok_->setDefault(true);
    ok_->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(field_);
    layout->addWidget(buttons);

    // Connected after ok_ is assigned, because OnEdited dereferences it.
    connect(field_, &QLineEdit::textChanged, this, &CPassword::OnEdited);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    field_->setFocus();
}

std::uint32_t CPassword::Value() const {
    // text_ holds ASCII only, so each digit is one byte and the halves split correctly: "12345678"
    // gives 1234 * 65536 + 5678 = 80877102.
    return PasswordValue(text_.toStdString());
}

void CPassword::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        field_->setFocus();
    }
}

void CPassword::OnEdited() {
    const QString typed = field_->text();
    text_ = AsciiDigits(typed);
    // setText() emits textChanged and so re-enters OnEdited once; the text is clean by then, which
    // ends the recursion. It also moves the caret to the end, hence the restore: with "12a3" and
    // the caret after "a", the part before it filters to "12", so the caret goes to 2.
    if (text_ != typed) {
        // Keep the caret where it was, less the characters dropped before it.
        const int caret = AsciiDigits(typed.left(field_->cursorPosition())).size();
        field_->setText(text_);
        field_->setCursorPosition(caret);
    }
    ok_->setEnabled(text_.size() == kPasswordDigits);
}

}  // namespace tesmar
