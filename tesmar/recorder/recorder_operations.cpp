/*
 * Carries out login and mode changes as blocking calls that talk to the recorder, pause on the
 * clock and prompt the operator. SwitchToSetupMode drives the others: it logs in before each mode
 * step, writes the next mode, then polls through ReadModeWhileBusy until the step is read back.
 * ReadOperatingMode uses the same poll for a single reading. The login state is shared with the
 * record by reference, so a password accepted here holds for later calls.
 */
#include "tesmar/recorder/recorder_operations.h"

#include "tesmar/link/link_error.h"
#include "tesmar/link/modbus_pdu.h"
#include "tesmar/link/recorder_registers.h"
#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/modbus_error.h"

namespace tesmar {
namespace {

constexpr std::uint32_t kLowHalf = 0xFFFF;

}  // namespace

bool IsRecorderBusy(const LinkError& error) {
    if (error.code == LinkErrorCode::Timeout) {
        return true;
    }
    // Exceptions other than these two, and other link errors, are not busy and end a poll at once.
    return error.code == LinkErrorCode::Exception &&
           (error.number == kExceptionServerFailure || error.number == kExceptionServerBusy);
}

RecorderOperations::RecorderOperations(ModbusServer& server, OperatorPrompts& prompts, Clock& clock,
                                       RecorderLoginState login)
    : server_(server), prompts_(prompts), clock_(clock), login_(login) {}

std::string RecorderOperations::SetupModeLimitText() {
    return "Регистратор не перешел в режим установки: нет подтверждения в течение " +
           std::to_string(kPollLimit.count()) + " с";
}

std::string RecorderOperations::ModeReadLimitText() {
    return "Регистратор занят: режим работы не прочитан в течение " +
           std::to_string(kPollLimit.count()) + " с";
}

int RecorderOperations::LoginCheck() {
    // Only a refused password starts another pass; a cancelled prompt, a failed exchange or an
    // accepted password returns.
    for (;;) {
        if (!login_.loggedIn) {
            const auto password = prompts_.Password();
            if (!password) {
                return 0;
            }
            login_.passwordValue = *password;
        }
        RegisterArray pair(2);
        // The high half goes first: 0x00012345 is sent as 1 and 0x2345.
        pair.Set(0, static_cast<std::int32_t>(login_.passwordValue >> 16));
        pair.Set(1, static_cast<std::int32_t>(login_.passwordValue & kLowHalf));
        if (!server_.RegisterRequest(login_.modbusAddress, kCodeWriteReadRegisters, kRegPassword, 2,
                                     pair)) {
            prompts_.Message(server_.LastErrorText(), MessageIcon::Error);
            return 0;
        }
        // The answer overwrites the words sent, and both must hold the refusal value; one alone
        // does not count as a refusal.
        if (pair.Get(0) == kPasswordRejectedWord && pair.Get(1) == kPasswordRejectedWord) {
            prompts_.Message(kTextPasswordError, MessageIcon::Error);
            // Clearing this makes the next pass ask for a password instead of sending the refused
            // one again.
            login_.loggedIn = false;
            continue;
        }
        login_.loggedIn = true;
        return 1;
    }
}

int RecorderOperations::SwitchToSetupMode(bool askConfirmation, bool silent) {
    const int address = login_.modbusAddress;
    try {
        RegisterArray mode(1);
        if (!server_.ReadRegisters(address, kRegOperatingMode, 1, mode)) {
            throw CModbusError(1);
        }
        int current = mode.Get(0);
        if (current == kOperatingModeSetup) {
            return 1;
        }
        if (askConfirmation && prompts_.Message(kTextSetupModeWarning, MessageIcon::Question,
                                                MessageButtons::YesNo) != Answer::Yes) {
            return 1;
        }
        int written = current;
        auto deadline = clock_.Monotonic() + kPollLimit;
        // The mode can only be stepped forward, modulo 4, so leaving mode 1 takes three steps: 2,
        // 3, then 0. Each pass either writes a step or polls for the last one written.
        while (current != kOperatingModeSetup) {
            WaitCursor cursor(prompts_);
            // Equal values mean that no step is pending: either none has been written yet or the
            // last one has been read back.
            if (written == current) {
                written = (current + 1) % kOperatingModeCount;
                if (!LoginCheck()) {
                    return 0;
                }
                mode.Set(0, written);
                if (!server_.RegisterRequest(address, kCodeWriteReadRegisters, kRegOperatingMode, 1,
                                             mode)) {
                    throw CModbusError(1);
                }
                // The limit starts anew after each write, so time spent at the password prompt or
                // on earlier steps does not count against this one.
                deadline = clock_.Monotonic() + kPollLimit;
                // The answer to the write is not taken as proof of the new mode; current changes
                // only from a later read.
                continue;
            }
            Poll poll = Poll::LimitReached;
            if (clock_.Monotonic() < deadline) {
                clock_.Wait(kPollPause);
                // Busy retries inside this call use the deadline of the step, so they cannot
                // extend it. A successful read may still show the old mode, and then the loop
                // polls again.
                poll = ReadModeWhileBusy(mode, deadline);
            }
            if (poll == Poll::Failed) {
                throw CModbusError(1);
            }
            if (poll == Poll::LimitReached) {
                if (!silent) {
                    prompts_.Message(SetupModeLimitText(), MessageIcon::Error);
                }
                return 0;
            }
            current = mode.Get(0);
        }
        return 1;
    } catch (const CModbusError& e) {
        // Here silent holds back only this method's own failure messages; LoginCheck still shows
        // its own.
        if (!silent && e.ShowLastError()) {
            prompts_.Message(server_.LastErrorText(), MessageIcon::Error);
        }
        return 0;
    }
}

// Mode 0 is a valid answer, so callers must test for -1 and not for zero.
int RecorderOperations::ReadOperatingMode() {
    RegisterArray mode(1);
    switch (ReadModeWhileBusy(mode, clock_.Monotonic() + kPollLimit)) {
        case Poll::Read:
            return mode.Get(0);
        case Poll::Failed:
            prompts_.Message(server_.LastErrorText(), MessageIcon::Warning);
            return -1;
        case Poll::LimitReached:
            break;
    }
    prompts_.Message(ModeReadLimitText(), MessageIcon::Warning);
    return -1;
}

RecorderOperations::Poll RecorderOperations::ReadModeWhileBusy(
    RegisterArray& mode, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (server_.ReadRegisters(login_.modbusAddress, kRegOperatingMode, 1, mode)) {
            return Poll::Read;
        }
        if (!IsRecorderBusy(server_.LastError())) {
            return Poll::Failed;
        }
        // Checked only after a busy read, so at least one read is made even when the deadline has
        // already passed.
        if (clock_.Monotonic() >= deadline) {
            return Poll::LimitReached;
        }
        clock_.Wait(kPollPause);
    }
}

}  // namespace tesmar
