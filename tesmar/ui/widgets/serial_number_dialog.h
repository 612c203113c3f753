#pragma once

#include <QDialog>
#include <cstdint>

class QLineEdit;
class QPushButton;

namespace tesmar {

// Asks for the recorder's serial number when no recorder has told it. There is no Cancel: the
// caller takes the number however the dialog was closed. Every change of the field is taken as
// the framework's integer exchange takes it: a text that is no whole number brings the standard
// message kNotAWholeNumber and keeps the last number; OK is enabled whenever the number is above 0.
class CSerialNum : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* kNotAWholeNumber = "Введите целое число.";

    explicit CSerialNum(QWidget* parent = nullptr);

    // The last whole number typed (0 until one is typed).
    std::int32_t Number() const { return number_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void OnEdited();

    std::int32_t number_ = 0;
    QLineEdit* field_;
    QPushButton* ok_;
    // The window becomes active again as its own message closes; that is no new activation.
    bool backFromMessage_ = false;
};

}  // namespace tesmar
