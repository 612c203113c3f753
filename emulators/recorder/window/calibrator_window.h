#pragma once

#include <QWidget>
#include <vector>

#include "emulators/recorder/bench.h"
#include "emulators/recorder/control_commands.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;

namespace emu {

// "Калибратор": a person's view of the simulated bench. Every change goes through the control
// language, so the window does nothing a script could not. With several recorders on the
// calibrator a selector chooses whose errors, switches and state the window shows.
class CalibratorWindow : public QWidget {
public:
    CalibratorWindow(Bench& bench, ControlCommands& commands, QWidget* parent = nullptr);
    // Recorders 1, 2, ... of one calibrator, as `commands` numbers them.
    CalibratorWindow(std::vector<Bench*> benches, ControlCommands& commands,
                     QWidget* parent = nullptr);

private:
    void Send(const QString& command);
    void Refresh();
    void ShowOutput();
    void ShowRecorder(int index);
    QWidget* MakeErrors();
    Bench& Current() { return *benches_[static_cast<std::size_t>(current_)]; }

    std::vector<Bench*> benches_;
    int current_ = 0;
    ControlCommands& commands_;
    QComboBox* recorder_;
    QCheckBox* autoPlay_;
    QCheckBox* noise_;
    std::vector<QDoubleSpinBox*> errorFields_;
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
