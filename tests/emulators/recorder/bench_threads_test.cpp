// One calibrator read by several recorders' lines at once while the control channel changes it:
// every reading must be a whole one of a signal the calibrator really gave (ThreadSanitizer runs
// this too, and sees any unguarded access).

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

#include "emulators/recorder/bench.h"
#include "emulators/recorder/calibrator.h"
#include "emulators/recorder/control_commands.h"
#include "emulators/recorder/modbus_responder.h"
#include "tests/support/fake_seams.h"

namespace emu {
namespace {

// Three reader threads, one per line, send 300 requests each while the main thread gives control
// commands. The readers only count bad readings; the verdict falls after all of them have been
// joined.
TEST(BenchThreads, LinesReadTheSharedCalibratorWhileItChanges) {
    constexpr int kRecorders = 4;
    constexpr int kReadsPerLine = 300;
    const auto framing = tesmar::FramingKind::Rtu;
    tesmar::testing::FakeClock clock;
    std::vector<RecorderSettings> settings(kRecorders);
    for (int k = 0; k < kRecorders; ++k) {
        settings[static_cast<std::size_t>(k)].serialNumber = static_cast<std::uint32_t>(k + 1);
    }
    Positions positions(settings, clock, 1);
    ControlCommands commands(positions.All());
    for (int k = 1; k <= kRecorders; ++k) {
        // Noise would shift the frequency register, and a sound reading could then miss the set of
        // expected values.
        ASSERT_EQ(commands.Execute("recorder " + std::to_string(k) + " noise off").text,
                  "ok noise off");
    }
    // The signals the control thread switches between, told apart by their frequency.
    const std::vector<int> signalsUsed = {1, 13, 6};
    std::set<std::uint16_t> frequencies;
    for (const int s : signalsUsed) {
        // Labels count from 1 but OutputOfSignal from 0, hence s - 1. The value is rounded to
        // hundredths of a hertz as in the register: signal 13 at 46.002 Hz gives 4600.
        frequencies.insert(
            static_cast<std::uint16_t>(std::lround(OutputOfSignal(s - 1).frequency * 100)));
    }

    // Two recorders on a bus, the others on lines of their own.
    std::vector<std::unique_ptr<ModbusResponder>> lines;
    lines.push_back(std::make_unique<ModbusResponder>(
        std::vector<Station>{{1, &positions.At(1)}, {2, &positions.At(2)}}, framing));
    for (int k = 3; k <= kRecorders; ++k) {
        // Recorders 3 and 4 can both have address 1 because each is alone on its line.
        lines.push_back(std::make_unique<ModbusResponder>(positions.At(k), framing, 1));
    }

    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The index is copied because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below; the vector of lines is
        // already complete and no longer moves.
        threads.emplace_back([&, i] {
            // Each thread has its own pair of framings, so the threads share only what is under
            // test.
            const auto request = tesmar::MakeFraming(framing, tesmar::PduDirection::Request);
            const auto reply = tesmar::MakeFraming(framing, tesmar::PduDirection::Reply);
            const std::vector<std::uint8_t> addresses =
                i == 0 ? std::vector<std::uint8_t>{1, 2} : std::vector<std::uint8_t>{1};
            for (int n = 0; n < kReadsPerLine; ++n) {
                // The bus line alternates: even n asks address 1, odd n address 2, which makes 150
                // reads each.
                const std::uint8_t address =
                    addresses[static_cast<std::size_t>(n) % addresses.size()];
                const auto bytes = lines[i]->Receive(request->Encode(
                    {address, tesmar::EncodeRequest(tesmar::ReadRegistersRequest{
                                  tesmar::kFunctionReadInputRegisters, tesmar::kRegMainBlock,
                                  tesmar::kMainBlockCount})}));
                const auto events = reply->Push(bytes);
                const auto decoded = events.size() == 1
                                         ? std::optional(tesmar::DecodeReply(events[0].frame.pdu))
                                         : std::nullopt;
                const auto* words =
                    decoded ? std::get_if<tesmar::RegistersReply>(&decoded->value) : nullptr;
                // The null check must stay first: words is set only if exactly one frame came
                // back, so events[0] is not touched otherwise.
                if (!words || events[0].frame.address != address ||
                    words->values.size() != tesmar::kMainBlockCount ||
                    !frequencies.contains(words->values[tesmar::kMainWordFrequency])) {
                    ++wrong;
                }
                // The result is dropped; the call is there to read the latency while the control
                // loop sets it.
                lines[i]->ReplyLatency();
            }
        });
    }
    // The operator turns the calibrator and plays with the recorders meanwhile.
    for (int n = 0; !done; ++n) {
        // Three signals against four recorders: within 12 turns each signal is chosen through each
        // recorder. The loop makes 201 turns, n = 0 to 200.
        const int s = signalsUsed[static_cast<std::size_t>(n) % signalsUsed.size()];
        commands.Execute("recorder " + std::to_string(n % kRecorders + 1) + " signal " +
                         std::to_string(s));
        commands.Execute("recorder " + std::to_string(n % kRecorders + 1) + " status");
        commands.Execute("recorder " + std::to_string((n + 1) % kRecorders + 1) + " latency 0");
        if (n >= 200) {
            done = true;
        }
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(wrong, 0);
    for (int k = 1; k <= kRecorders; ++k) {
        // Read only after the joins, when no line can still be changing it. Each recorder's last
        // request must have been the main block, and answered.
        EXPECT_EQ(positions.At(k).lastRequest, "read measured 2303 x10 -> ok") << k;
    }
}

}  // namespace
}  // namespace emu
