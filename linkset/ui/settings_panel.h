#pragma once

#include <QFrame>

#include "linkset/flow/settings_cells.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace linkset {

class DialogUnits;

// The recorder's speed, frame mode and Modbus address, and the button that writes them.
class SettingsPanel : public QFrame {
public:
    SettingsPanel(const DialogUnits& units, QWidget* parent);

    void Show(const SettingsValues& values);
    // List indexes (-1 for no selection) and the address text as typed.
    int SpeedIndex() const;
    int FrameModeIndex() const;
    QString AddressText() const;
    QPushButton* WriteButton() const { return writeButton_; }

private:
    QComboBox* speedList_;
    QComboBox* frameModeList_;
    QLineEdit* addressEdit_;
    QPushButton* writeButton_;
};

}  // namespace linkset
