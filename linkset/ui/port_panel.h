#pragma once

#include <QFrame>
#include <vector>

#include "linkset/serial/port_names.h"

class QComboBox;
class QProgressBar;

namespace linkset {

class DialogUnits;

// Choosing the line and waiting for the recorder's loader.
class PortPanel : public QFrame {
public:
    PortPanel(const std::vector<PortEntry>& ports, const DialogUnits& units, QWidget* parent);

    QComboBox* PortList() const { return portList_; }
    QProgressBar* Progress() const { return progress_; }

private:
    QComboBox* portList_;
    QProgressBar* progress_;
};

}  // namespace linkset
