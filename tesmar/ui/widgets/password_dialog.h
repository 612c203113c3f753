#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QLineEdit;
class QPushButton;

namespace tesmar {

// Asks for the recorder's 8-digit password. The field is masked and keeps decimal digits only;
// OK is offered once exactly eight digits are there.
class CPassword : public QDialog {
    Q_OBJECT

public:
    explicit CPassword(QWidget* parent = nullptr);

    // The digits typed (at most eight).
    QString Text() const { return text_; }
    // The password value of the digits (see PasswordValue); meaningful after OK.
    std::uint32_t Value() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void OnEdited();

    QString text_;
    QLineEdit* field_;
    QPushButton* ok_;
};

}  // namespace tesmar
