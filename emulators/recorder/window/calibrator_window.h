#pragma once

#include <QWidget>

#include "emulators/recorder/bench.h"
#include "emulators/recorder/control_commands.h"

class QLabel;
class QListWidget;

namespace emu {

// "Калибратор": a person's view of the simulated bench. Every change goes through the control
// language, so the window does nothing a script could not.
class CalibratorWindow : public QWidget {
public:
    CalibratorWindow(Bench& bench, ControlCommands& commands, QWidget* parent = nullptr);

private:
    void Send(const QString& command);
    void Refresh();
    void ShowOutput();
    QWidget* MakeErrors();

    Bench& bench_;
    ControlCommands& commands_;
    QListWidget* signals_;
    QLabel* output_;
    QLabel* mode_;
    QLabel* loggedIn_;
    QLabel* clock_;
    QLabel* recording_;
    QLabel* lastRequest_;
    QLabel* reply_;
};

}  // namespace emu
