#include "tesmar/recorder/clock_reading.h"

#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/recorder_time.h"

namespace tesmar {

std::optional<ClockTexts> ReadClocks(ModbusServer& server, OperatorPrompts& prompts,
                                     const Clock& clock, const VerificationRecord& record) {
    ClockTexts texts;
    if (!record.simulator) {
        RegisterArray words(2);
        if (!server.RegisterRequest(record.modbusAddress, kCodeReadRegisters, kRegClock, 2,
                                    words)) {
            prompts.Message(server.LastErrorText(), MessageIcon::None);
            return std::nullopt;
        }
        texts.recorder =
            FormatRecorderTime(RecorderTimeOf(RecorderSeconds(words.Get(0), words.Get(1))));
    }
    texts.computer = FormatRecorderTime(clock.Now());
    return texts;
}

}  // namespace tesmar
