/*
 * Reads the recorder's settings on a console, writes the requested changes, reads them back and
 * turns the outcome into an exit code. Run checks the address, opens the port and then drives both
 * the link and the flow from a single loop. The flow answers through the ConfigView callbacks,
 * called from inside Step, and these move `phase_` from Reading to Writing, ReadingBack and
 * Finished. A read without changes goes straight from Reading to Finished, which ends the loop.
 */
#include "linkset/cli/console_session.h"

#include <cstdio>
#include <ostream>
#include <thread>

#include "linkset/flow/address_text.h"
#include "linkset/loader/loader_protocol.h"
#include "linkset/serial/serial_error.h"

namespace linkset {
namespace {

constexpr const char* kSwitchOffAndOn = "2. Выключите и снова включите ВМ7.14";
constexpr const char* kSpeedLabel = "Скорость :";
constexpr const char* kFrameModeLabel = "Режим :";
constexpr const char* kAddressLabel = "ModBus адрес :";

// A cell may hold an index beyond the table; with four texts, 7 prints as "? (7)" and the array is
// not read out of bounds.
template <std::size_t N>
std::string TextOrIndex(const std::array<std::string_view, N>& texts, std::uint8_t index) {
    if (index < N) {
        return std::string(texts[index]);
    }
    return "? (" + std::to_string(index) + ")";
}

}  // namespace

ConsoleSession::ConsoleSession(const CliOptions& options, std::ostream& out, std::ostream& err)
    : options_(options), out_(out), err_(err) {}

// Returns one of the CliExit values. The address is checked before the port is touched, so a bad
// one is reported without waiting for the device.
int ConsoleSession::Run() {
    if (options_.addressText) {
        if (const auto problem = AddressProblem(AddressFromText(*options_.addressText))) {
            ShowMessage(MakeMessage(*problem), {});
            return kCliBadInput;
        }
    }
    const PortEntry port = PortFromText(options_.port);
    flow_.ChoosePort(port);
    // ChoosePort returns nothing, so the line itself is asked whether it opened. The system's
    // reason is printed after the flow's own message.
    if (!port_.Line().IsOpen()) {
        err_ << Describe(port_.Line().LastError(), port_.Line().LastSystemError()) << "\n";
        return kCliBadInput;
    }
    if (port_.Line().ParityOrSizeNotKept()) {
        err_ << "warning: the line keeps 8 bits without parity\n";
    }
    out_ << kSwitchOffAndOn << std::endl;

    const auto tick = std::chrono::milliseconds(loader::kTickMilliseconds);
    const auto deadline = std::chrono::steady_clock::now() + options_.timeout;
    auto next = std::chrono::steady_clock::now();
    for (int tickNumber = 0; phase_ != Phase::Finished; ++tickNumber) {
        // Covers all phases, so a write or read-back that never completes also ends here.
        if (std::chrono::steady_clock::now() > deadline) {
            err_ << "no answer from the recorder's loader within the time limit\n";
            return kCliNoLoader;
        }
        // Counted from the planned time and not from now, so one late pass does not shift the
        // later ones.
        next += tick;
        std::this_thread::sleep_until(next);
        linkTicks_.Fire();
        // The flow steps on every second link tick: passes 1, 3, 5 and so on.
        if (tickNumber % 2 == 1) {
            flow_.Step();
        }
        // Asked for here and not in SettingsRead, which is called right after the flow has
        // requested a ping. Write returns false while the link is busy, `writeStarted_` stays
        // false and the next pass tries again.
        if (phase_ == Phase::Writing && !writeStarted_) {
            writeStarted_ = flow_.Write(wanted_.speedIndex, wanted_.frameModeIndex,
                                        std::to_string(wanted_.modbusAddress));
        }
    }
    return exitCode_;
}

void ConsoleSession::SetProgress(int percent) {
    if (percent != progress_) {
        progress_ = percent;
        out_ << percent << "%" << std::endl;
    }
}

void ConsoleSession::ShowMessage(const Message& message, std::function<void()> answered) {
    // A console line needs no answer.
    (message.icon == MessageIcon::Stop ? err_ : out_) << message.text << std::endl;
    // Answered inside the call, so the flow must be ready for its callback before ShowMessage
    // returns.
    if (answered) {
        answered();
    }
    switch (message.id) {
        case MessageId::NotVm714:
            Finish(kCliNotVm714);
            break;
        case MessageId::DataWritten:
            if (phase_ == Phase::Writing) {
                phase_ = Phase::ReadingBack;
            }
            break;
        default:
            break;
    }
}

// Called after each complete read of the three cells; the phase decides what that read means.
void ConsoleSession::SettingsRead(const SettingsValues& values) {
    PrintValues(values);
    switch (phase_) {
        case Phase::Reading:
            if (!options_.WantsWrite()) {
                Finish(kCliOk);
                return;
            }
            wanted_ = Wanted(values);
            phase_ = Phase::Writing;
            break;
        // `wanted_` is kept from the first read, so the retry writes the same values.
        case Phase::Writing:
            // The write was dropped by a fallback; the reconnection read the cells again.
            writeStarted_ = false;
            break;
        case Phase::ReadingBack:
            // Compares all three settings, including those the user did not ask to change.
            if (values == wanted_) {
                Finish(kCliOk);
            } else {
                err_ << "the recorder holds other values than were written\n";
                Finish(kCliReadBackDiffers);
            }
            break;
        case Phase::Finished:
            break;
    }
}

// Address 7 prints as "007".
void ConsoleSession::PrintValues(const SettingsValues& values) {
    char address[8];
    std::snprintf(address, sizeof address, "%03u", unsigned{values.modbusAddress});
    out_ << kSpeedLabel << " " << TextOrIndex(kSpeedTexts, values.speedIndex) << "\n"
         << kFrameModeLabel << " " << TextOrIndex(kFrameModeTexts, values.frameModeIndex) << "\n"
         << kAddressLabel << " " << address << std::endl;
}

// The first result stands; later calls change nothing.
void ConsoleSession::Finish(int exitCode) {
    if (phase_ != Phase::Finished) {
        exitCode_ = exitCode;
        phase_ = Phase::Finished;
    }
}

// Starts from what was read because a write covers all three cells: with only --speed given, the
// mode and address are written back as they were.
SettingsValues ConsoleSession::Wanted(const SettingsValues& read) const {
    SettingsValues wanted = read;
    if (options_.speedIndex) {
        wanted.speedIndex = static_cast<std::uint8_t>(*options_.speedIndex);
    }
    if (options_.frameModeIndex) {
        wanted.frameModeIndex = static_cast<std::uint8_t>(*options_.frameModeIndex);
    }
    if (options_.addressText) {
        // The narrowing loses nothing, as Run has already refused addresses above 255.
        wanted.modbusAddress = static_cast<std::uint8_t>(AddressFromText(*options_.addressText));
    }
    return wanted;
}

}  // namespace linkset
