/*
 * Reads the recorder's clock and the PC's clock once and publishes both as formatted texts. The
 * result is built in a local and stored only at the end, so a failed read leaves none from an
 * earlier run.
 */
#include "tesmar/recorder/clock_reading.h"

#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/recorder_time.h"

namespace tesmar {

ClockReading::ClockReading(RecorderSession& recorder, const Clock& clock,
                           const VerificationRecord& record)
    : recorder_(recorder), clock_(clock), record_(record) {}

Procedure::Body ClockReading::Run() {
    texts_.reset();
    ClockTexts texts;
    if (!record_.simulator) {
        const Request read = Request::Registers(recorder_.Address(), kCodeReadRegisters, kRegClock,
                                                RegisterArray(2));
        const Reply reply = co_await Send(recorder_, read);
        if (!reply.Ok()) {
            const MessagePrompt failed{reply.ErrorText(), MessageIcon::None};
            co_await Tell(recorder_, failed);
            co_return Step::Failure();
        }
        texts.recorder = FormatRecorderTime(
            RecorderTimeOf(RecorderSeconds(reply.values.Get(0), reply.values.Get(1))));
    }
    // Taken after the recorder has answered, so the time spent on the exchange does not make the
    // PC's time lag behind.
    texts.computer = FormatRecorderTime(clock_.Now());
    texts_ = texts;
    co_return Step::Success();
}

}  // namespace tesmar
