#include "tesmar/recorder/recorder_connection.h"

#include <cstdint>

#include "tesmar/link/register_array.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {

namespace {

constexpr int kSerialNumberWords = 2;

NextVerdict Refuse(OperatorPrompts& prompts, const std::string& text) {
    prompts.Message(text, MessageIcon::Warning);
    return NextVerdict::Stay;
}

}  // namespace

NextVerdict ConnectRecorder(const ConnectionSettings& settings, ConnectionTarget target) {
    auto& [recorder, record, signalStates] = target;
    ModbusServer& server = recorder.Server();
    OperatorPrompts& prompts = recorder.Prompts();
    if (record.simulator) {
        return NextVerdict::Pass;
    }
    WaitCursor cursor(prompts);
    record.modbusAddress = ModbusAddressOf(settings.modbusAddress);
    if (!server.OpenPort(ConnectionString(settings))) {
        return Refuse(prompts, kTextPortBusy);
    }
    record.portOpen = true;

    Identification identification{};
    if (!server.Identify(recorder.Address(), identification)) {
        return Refuse(prompts, server.LastErrorText());
    }
    if (identification[0] != kRecorderFamily || identification[1] != kRecorderModelVm714) {
        return Refuse(prompts, kTextUnknownDevice);
    }
    if (identification[kIdentSerialNumberIndex] == record.serialNumber) {
        return NextVerdict::Pass;
    }

    // Another recorder: results of two recorders must never mix.
    record.Reset();
    signalStates.ResetStates();
    RegisterArray serial(kSerialNumberWords);
    if (!server.ReadRegisters(recorder.Address(), kRegSerialNumber, kSerialNumberWords, serial)) {
        return Refuse(prompts, server.LastErrorText());
    }
    // High word first; a high word past 32767 wraps like the recorder's own 32-bit value.
    const auto high = static_cast<std::uint32_t>(serial.Get(0)) & 0xFFFF;
    const auto low = static_cast<std::uint32_t>(serial.Get(1)) & 0xFFFF;
    record.serialNumber = static_cast<std::int32_t>(high << 16 | low);
    return NextVerdict::Pass;
}

}  // namespace tesmar
