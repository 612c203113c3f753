#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tesmar {

// Asks for the recorder's serial number when no recorder has told it. There is no Cancel: the
// caller takes the number however the dialog was closed. A text that is no whole number brings
// the message kNotAWholeNumber under the field and keeps the last number.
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
    QLabel* notANumber_;
    QPushButton* ok_;
};

}  // namespace tesmar
