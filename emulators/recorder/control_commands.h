#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "emulators/recorder/bench.h"

namespace emu {

// Why a control command was refused.
enum class ControlError {
    UnknownCommand,
    MissingArgument,
    ExtraArgument,
    BadNumber,
    BadSignal,
    BadQuantity,
    BadPhase,
    BadOrder,
    BadOnOff,
    BadTime,
    BadFault,
    BadExceptionCode,
    NoRecording,
    BadRecorder,
};

std::string ControlErrorText(ControlError error);

struct ControlReply {
    bool ok = true;
    std::string text;  // one line, starting "ok" or "error:"
    bool quit = false;
};

// The emulator's line-based control language (stdin, the control socket and the window all
// speak it): choose the calibrator's signal and the recorder's errors, play events, move the
// clock, inject line faults, show the state. On a bench of several recorders a command goes to
// recorder 1 unless it starts with "recorder K".
class ControlCommands {
public:
    explicit ControlCommands(Bench& bench) : benches_{&bench} {}
    // Recorders 1, 2, ... in order; they share one calibrator.
    explicit ControlCommands(std::vector<Bench*> benches) : benches_(std::move(benches)) {}

    ControlReply Execute(std::string_view line);

private:
    std::vector<Bench*> benches_;
};

// One line describing the recorder, the calibrator and the line, as "status" answers.
std::string StatusLine(Bench& bench);

}  // namespace emu
