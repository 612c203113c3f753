#include "tesmar/recorder/clock_reading.h"

#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/recorder_time.h"

namespace tesmar {

std::optional<ClockTexts> ReadClocks(RecorderSession& recorder, const Clock& clock,
                                     const VerificationRecord& record) {
    ClockTexts texts;
    if (!record.simulator) {
        RegisterArray words(2);
        ModbusServer& server = recorder.Server();
        if (!server.RegisterRequest(recorder.Address(), kCodeReadRegisters, kRegClock, 2, words)) {
            recorder.Prompts().Message(server.LastErrorText(), MessageIcon::None);
            return std::nullopt;
        }
        texts.recorder =
            FormatRecorderTime(RecorderTimeOf(RecorderSeconds(words.Get(0), words.Get(1))));
    }
    texts.computer = FormatRecorderTime(clock.Now());
    return texts;
}

}  // namespace tesmar
