// recorder-emulator: a recorder and its calibrator behind a Modbus line, for tests and demos.

#include <pthread.h>
#include <unistd.h>
#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "emulators/recorder/bench.h"
#include "emulators/recorder/control_channel.h"
#include "emulators/recorder/emulator_options.h"
#include "emulators/recorder/line_pump.h"
#include "emulators/recorder/modbus_responder.h"
#include "emulators/recorder/pseudo_terminal.h"
#include "emulators/recorder/window/calibrator_window.h"
#include "tesmar/link/serial_line.h"

#include "program_info.h"

namespace {

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            return true;
        }
    }
    return false;
}

// Every way to end the program (a signal, "quit", a failed line) arrives as SIGTERM here.
void RequestQuit() {
    kill(getpid(), SIGTERM);
}

struct Line {
    std::unique_ptr<tesmar::Transport> transport;
    std::string path;
    std::string error;
};

Line OpenLine(const emu::EmulatorOptions& o) {
    if (!o.device.empty()) {
        tesmar::LineSettings settings;
        settings.port = o.device;
        settings.baud = o.baud;
        settings.dataBits = o.framing == tesmar::FramingKind::Ascii ? 7 : 8;
        auto opened = tesmar::SerialLine::Open(settings);
        for (const std::string& w : opened.warnings) {
            std::cerr << "recorder-emulator: " << w << "\n";
        }
        if (!opened.line) {
            return {nullptr, {}, tesmar::LinkErrorText(opened.error)};
        }
        const std::string path = opened.line->DevicePath();
        return {std::move(opened.line), path, {}};
    }
    std::string error;
    auto pty = emu::PseudoTerminal::Open(error);
    if (!pty) {
        return {nullptr, {}, error};
    }
    const std::string path = pty->SlavePath();
    if (!o.link.empty()) {
        error = emu::MakeLink(o.link, path);
    }
    return {std::move(pty), path, error};
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto answered = program_info::AnswerHelpOrVersion(argc, argv, emu::Usage().c_str())) {
        return *answered;
    }
    const emu::ParsedOptions parsed =
        emu::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        (parsed.help ? std::cout : std::cerr) << parsed.message;
        return parsed.help ? 0 : 2;
    }
    const emu::EmulatorOptions& o = *parsed.options;
    if (o.window && !HasDisplay()) {
        std::cerr << "recorder-emulator: --window needs a display (DISPLAY is not set)\n";
        return 2;
    }

    // Quit signals are taken by sigwait alone; the threads started below inherit the mask.
    sigset_t quitSignals;
    sigemptyset(&quitSignals);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
        sigaddset(&quitSignals, s);
    }
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Started in the background from a terminal, reading stdin must fail, not stop the program.
    std::signal(SIGTTIN, SIG_IGN);

    Line line = OpenLine(o);
    if (!line.transport || !line.error.empty()) {
        std::cerr << "recorder-emulator: " << line.error << "\n";
        return 1;
    }

    tesmar::SystemClock clock;
    emu::Bench bench(o.recorder, clock, o.seed);
    emu::ControlCommands commands(bench);
    emu::ControlChannel control(commands, true, o.control);
    if (const std::string error = control.Open(); !error.empty()) {
        std::cerr << "recorder-emulator: " << error << "\n";
        return 1;
    }
    std::cout << "recorder-emulator: line " << line.path
              << (o.link.empty() ? "" : " (link " + o.link + ")") << ", "
              << (o.framing == tesmar::FramingKind::Ascii ? "ascii" : "rtu") << ", address "
              << int{o.address} << ", serial " << o.recorder.serialNumber
              << (o.control.empty() ? "" : ", control " + o.control) << std::endl;

    std::atomic<bool> stop{false};
    emu::ModbusResponder responder(bench, o.framing, o.address);
    std::thread lineThread([&] {
        const std::string why = emu::PumpLine(*line.transport, responder, stop);
        if (!why.empty()) {
            std::cerr << "recorder-emulator: " << why << "\n";
            RequestQuit();
        }
    });
    std::thread controlThread([&] { control.Run(stop, RequestQuit); });

    int signal = 0;
    if (o.window) {
        QApplication app(argc, argv);
        emu::CalibratorWindow window(bench, commands);
        window.show();
        std::thread signalThread([&] {
            int s = 0;
            sigwait(&quitSignals, &s);
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
        app.exec();
        RequestQuit();  // wakes the signal thread when the window was closed
        signalThread.join();
    } else {
        sigwait(&quitSignals, &signal);
    }

    stop = true;
    lineThread.join();
    controlThread.join();
    // Leaves the link alone if someone has put something else there meanwhile.
    char target[256] = {};
    if (!o.link.empty() && readlink(o.link.c_str(), target, sizeof target - 1) > 0 &&
        line.path == target) {
        unlink(o.link.c_str());
    }
    return 0;
}
