// recorder-emulator: recorders and their calibrator behind Modbus lines, for tests and demos.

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

// Checked before QApplication is made, since Qt aborts the process when it cannot reach a display.
// A variable set to an empty string counts as unset.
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
    // Sent to the process rather than to the calling thread, so that whichever thread sits in
    // sigwait can take it; raise() would leave it pending on the caller alone.
    kill(getpid(), SIGTERM);
}

// Owns one open line. `transport` is null if opening failed, but `error` can also be set beside an
// open transport when only the link could not be made, so callers check both.
struct Line {
    std::unique_ptr<tesmar::Transport> transport;
    std::string path;
    std::string error;
    std::string link;
};

// A device wins over the pseudo-terminal, and then `link` is ignored.
Line OpenLine(const emu::PositionOptions& o) {
    if (!o.device.empty()) {
        tesmar::LineSettings settings;
        settings.port = o.device;
        settings.baud = o.baud;
        // ASCII framing sends only 7-bit characters; RTU sends raw bytes and needs all 8 bits.
        settings.dataBits = o.framing == tesmar::FramingKind::Ascii ? 7 : 8;
        auto opened = tesmar::SerialLine::Open(settings);
        for (const std::string& w : opened.warnings) {
            std::cerr << "recorder-emulator: " << w << "\n";
        }
        if (!opened.line) {
            return {nullptr, {}, tesmar::LinkErrorText(opened.error), {}};
        }
        // Copied before the move below, which leaves `opened.line` null.
        const std::string path = opened.line->DevicePath();
        return {std::move(opened.line), path, {}, {}};
    }
    std::string error;
    auto pty = emu::PseudoTerminal::Open(error);
    if (!pty) {
        return {nullptr, {}, error, {}};
    }
    const std::string path = pty->SlavePath();
    if (!o.link.empty()) {
        error = emu::MakeLink(o.link, path);
    }
    return {std::move(pty), path, error, o.link};
}

// Leaves a link alone if someone has put something else there meanwhile.
void RemoveLink(const Line& line) {
    // readlink does not terminate its result: the zeroed buffer and the size less one do that.
    char target[256] = {};
    if (!line.link.empty() && readlink(line.link.c_str(), target, sizeof target - 1) > 0 &&
        line.path == target) {
        unlink(line.link.c_str());
    }
}

// "line /dev/pts/3 (link build/recorder-line), ascii, address 1, serial 1": where a test or
// a person finds one recorder.
std::string Describe(const Line& line, const emu::PositionOptions& p) {
    return "line " + line.path + (line.link.empty() ? "" : " (link " + line.link + ")") + ", " +
           (p.framing == tesmar::FramingKind::Ascii ? "ascii" : "rtu") + ", address " +
           std::to_string(int{p.address}) + ", serial " + std::to_string(p.recorder.serialNumber);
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
        // Requested help is a success on stdout; a bad command line goes to stderr with status 2.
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
    // Blocked before any line is opened, so a signal during start-up stays pending until sigwait
    // instead of killing the program with its links left behind.
    pthread_sigmask(SIG_BLOCK, &quitSignals, nullptr);
    // Writing to a peer that has closed then fails with EPIPE instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Started in the background from a terminal, reading stdin must fail, not stop the program.
    std::signal(SIGTTIN, SIG_IGN);

    // One line per recorder, or recorder 1's line as the bus of them all.
    std::vector<Line> lines;
    for (const emu::PositionOptions& p : o.positions) {
        // Stored before the check, so that the clean-up below covers this line too, along with
        // those opened earlier.
        lines.push_back(OpenLine(p));
        if (!lines.back().transport || !lines.back().error.empty()) {
            std::cerr << "recorder-emulator: " << lines.back().error << "\n";
            for (const Line& opened : lines) {
                RemoveLink(opened);
            }
            return 1;
        }
        if (o.bus) {
            break;
        }
    }

    tesmar::SystemClock clock;
    std::vector<emu::RecorderSettings> settings;
    for (const emu::PositionOptions& p : o.positions) {
        settings.push_back(p.recorder);
    }
    // Declared before the responders and threads, which use its benches, so it is destroyed after
    // them. Recorders count from 1 here, while `lines` and `o.positions` count from 0.
    emu::Positions positions(settings, clock, o.seed);
    emu::ControlCommands commands(positions.All());
    emu::ControlChannel control(commands, true, o.control);
    if (const std::string error = control.Open(); !error.empty()) {
        std::cerr << "recorder-emulator: " << error << "\n";
        for (const Line& opened : lines) {
            RemoveLink(opened);
        }
        return 1;
    }
    const std::string controlText = o.control.empty() ? "" : ", control " + o.control;
    if (o.recorders == 1) {
        // std::endl flushes, so a test reading through a pipe sees the address at once, after the
        // lines and the control channel have been opened.
        std::cout << "recorder-emulator: " << Describe(lines[0], o.positions[0]) << controlText
                  << std::endl;
    } else {
        for (int k = 1; k <= o.recorders; ++k) {
            const Line& line = lines[o.bus ? 0 : static_cast<std::size_t>(k - 1)];
            std::cout << "recorder-emulator: recorder " << k << ": "
                      << Describe(line, o.positions[static_cast<std::size_t>(k - 1)]) << "\n";
        }
        std::cout << "recorder-emulator: " << o.recorders << " recorders on "
                  << (o.bus ? std::string("one bus") : std::to_string(o.recorders) + " lines")
                  << ", one calibrator" << controlText << std::endl;
    }

    std::vector<std::unique_ptr<emu::ModbusResponder>> responders;
    if (o.bus) {
        std::vector<emu::Station> stations;
        for (int k = 1; k <= o.recorders; ++k) {
            stations.push_back(
                {o.positions[static_cast<std::size_t>(k - 1)].address, &positions.At(k)});
        }
        // One responder for all stations keeps `responders` parallel to `lines`, which holds a
        // single entry on a bus; the threads below pair them by index.
        responders.push_back(std::make_unique<emu::ModbusResponder>(stations, o.framing));
    } else {
        for (int k = 1; k <= o.recorders; ++k) {
            const emu::PositionOptions& p = o.positions[static_cast<std::size_t>(k - 1)];
            responders.push_back(
                std::make_unique<emu::ModbusResponder>(positions.At(k), p.framing, p.address));
        }
    }

    std::atomic<bool> stop{false};
    std::vector<std::thread> lineThreads;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // `i` is captured by value because the loop goes on changing it. The rest is by reference,
        // so these threads must be joined before main returns.
        lineThreads.emplace_back([&, i] {
            const std::string why = emu::PumpLine(*lines[i].transport, *responders[i], stop);
            if (!why.empty()) {
                std::cerr << "recorder-emulator: " << why << "\n";
                // One failed line ends the whole program, even if other recorders still have
                // working lines.
                RequestQuit();
            }
        });
    }
    std::thread controlThread([&] { control.Run(stop, RequestQuit); });

    int signal = 0;
    if (o.window) {
        QApplication app(argc, argv);
        emu::CalibratorWindow window(positions.All(), commands);
        window.show();
        // app.exec() occupies the main thread, so another one has to wait for the signal.
        std::thread signalThread([&] {
            int s = 0;
            sigwait(&quitSignals, &s);
            // Queued to the main thread's event loop, so it takes effect even if the signal
            // arrives before exec() has started.
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        });
        app.exec();
        // If a signal ended exec() instead, this extra SIGTERM stays pending, as it is blocked
        // here.
        RequestQuit();  // wakes the signal thread when the window was closed
        signalThread.join();
    } else {
        sigwait(&quitSignals, &signal);
    }

    // Set before the joins, which would otherwise wait for threads that have no reason to end.
    stop = true;
    for (std::thread& t : lineThreads) {
        t.join();
    }
    controlThread.join();
    // The transports are still open, so a pseudo-terminal's path cannot yet have passed to another
    // program when RemoveLink compares it.
    for (const Line& line : lines) {
        RemoveLink(line);
    }
    return 0;
}
