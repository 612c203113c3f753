/*
 * Connects as a coroutine: it opens the port, identifies the device, and reads the serial number
 * only when the device is not the one already in the record. Each exchange is awaited before the
 * next is sent, and a failed one is told to the operator before the run ends in failure. Changes
 * made to the record before a failure are not undone.
 */
#include "tesmar/recorder/recorder_connection.h"

#include <cstdint>

#include "tesmar/link/register_array.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {

namespace {

constexpr int kSerialNumberWords = 2;

}  // namespace

RecorderConnection::RecorderConnection(const ConnectionSettings& settings, ConnectionTarget target)
    : settings_(settings), target_(target) {}

Procedure::Body RecorderConnection::Run() {
    RecorderSession& recorder = target_.recorder;
    VerificationRecord& record = target_.record;
    // With the simulator nothing is sent, and the record stays as it is.
    if (record.simulator) {
        co_return Step::Success();
    }
    WaitCursor cursor(recorder.Prompts());
    record.modbusAddress = ModbusAddressOf(settings_.modbusAddress);
    const Request open = Request::OpenPort(ConnectionString(settings_));
    Reply reply = co_await Send(recorder, open);
    if (!reply.Ok()) {
        const MessagePrompt busy{kTextPortBusy, MessageIcon::Warning};
        co_await Tell(recorder, busy);
        co_return Step::Failure();
    }
    // Set as soon as the port opens, so it stays true even when the device then fails to answer or
    // is refused.
    record.portOpen = true;

    const Request identify = Request::Identify(recorder.Address());
    reply = co_await Send(recorder, identify);
    if (!reply.Ok()) {
        const MessagePrompt failed{reply.ErrorText(), MessageIcon::Warning};
        co_await Tell(recorder, failed);
        co_return Step::Failure();
    }
    const Identification& identification = reply.identification;
    if (identification[0] != kRecorderFamily || identification[1] != kRecorderModelVm714) {
        const MessagePrompt unknown{kTextUnknownDevice, MessageIcon::Warning};
        co_await Tell(recorder, unknown);
        co_return Step::Failure();
    }
    // Returning here is what keeps the results and login of the same recorder, as the reset comes
    // below.
    if (identification[kIdentSerialNumberIndex] == record.serialNumber) {
        co_return Step::Success();
    }

    // Another recorder: results of two recorders must never mix.
    record.Reset();
    target_.signalStates.ResetStates();
    const Request serial = Request::Read(recorder.Address(), kRegSerialNumber, kSerialNumberWords);
    reply = co_await Send(recorder, serial);
    if (!reply.Ok()) {
        const MessagePrompt failed{reply.ErrorText(), MessageIcon::Warning};
        co_await Tell(recorder, failed);
        co_return Step::Failure();
    }
    // High word first; a high word past 32767 wraps like the recorder's own 32-bit value.
    const auto high = static_cast<std::uint32_t>(reply.values.Get(0)) & 0xFFFF;
    // Without the mask, bits above the sixteenth would spill into the high half when the words are
    // joined.
    const auto low = static_cast<std::uint32_t>(reply.values.Get(1)) & 0xFFFF;
    // High 1 and low 34464 give 65536 + 34464 = 100000.
    record.serialNumber = static_cast<std::int32_t>(high << 16 | low);
    co_return Step::Success();
}

}  // namespace tesmar
