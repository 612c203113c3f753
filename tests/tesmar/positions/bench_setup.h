/*
 * Runs a whole bench in memory on one thread of modelled time and checks each position against a
 * recorder run alone. Build must come first: it fills the recorders and buses and then makes the
 * bench, whose factory wraps each bus in a wire driven by the shared event queue. Connect comes
 * next, then Measure once per signal; both play their run to its end through that queue and hand
 * it back for its outcome and time. ExpectTwin and ReadsOf look at what is left behind afterwards,
 * in the records, the recorder models and the exchanges kept by the wires.
 */
#pragma once

// A bench over modelled lines and in-memory recorders, and what its positions are compared with.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/tesmar/positions/side_by_side.h"
#include "tests/tesmar/positions/single_twin.h"

namespace tesmar::testing {

// A bench over modelled lines and in-memory recorders, one per position.
struct BenchSetup {
    // The clock stands before the queue because the queue is built from it, and members are
    // initialised in the order they are declared.
    testing::FakeClock clock;
    EventQueue queue{clock};
    ScriptedPrompts prompts;
    std::map<std::string, BusModel> buses;
    std::map<int, RecorderModel> recorders;
    // Not owned: each wire belongs to the bench, so these pointers are good only while that bench
    // lives.
    std::map<std::string, WireLine*> wires;
    std::unique_ptr<Bench> bench;

    void Build(const std::vector<PositionSettings>& settings) {
        for (const PositionSettings& s : settings) {
            MakeRecorder(recorders[s.number], UnitOf(s.number));
            buses[s.connection.comPort].at[ModbusAddressOf(s.connection.modbusAddress)] =
                &recorders[s.number];
            prompts.passwords.push_back(kRightPassword);
        }
        bench = std::make_unique<Bench>(
            settings, prompts, [this](const LineSettings& line) -> std::unique_ptr<RecorderLine> {
                auto wire = std::make_unique<WireLine>(buses[line.port], queue, line);
                wires[line.port] = wire.get();
                return wire;
            });
    }

    // Three positions on two lines, the first line shared by two recorders.
    void BuildThree() {
        Build({{1, {"115200", "COM1", "1"}},
               {2, {"115200", "COM1", "2"}},
               {3, {"115200", "COM2", "1"}}});
    }

    std::unique_ptr<BenchRun> Connect() {
        auto run = std::make_unique<BenchRun>(*bench, clock, ConnectEach());
        SideBySide::Run(*run, queue);
        return run;
    }

    std::unique_ptr<BenchRun> Measure(int signal) {
        // Only running positions are served; a recorder whose position is left out or taken out
        // keeps its model untouched.
        for (BenchPosition* position : bench->Running()) {
            Serve(recorders[position->Number()], UnitOf(position->Number()), signal);
        }
        auto run =
            std::make_unique<BenchRun>(*bench, clock, MeasureEach(clock, SchemeOf(signal), signal));
        SideBySide::Run(*run, queue);
        MarkMeasured(*run, *bench, SchemeOf(signal).page, signal);
        return run;
    }

    void ExpectTwin(int number, const Single& twin) {
        SCOPED_TRACE("position " + std::to_string(number));
        const BenchPosition& position = *bench->Position(number);
        EXPECT_EQ(position.record.serialNumber, UnitOf(number).serial);
        EXPECT_EQ(Protocol(position.record, position.states), Protocol(twin.record, twin.states));
        EXPECT_EQ(RecordText(position.record, position.states),
                  RecordText(twin.record, twin.states));
        // Beyond the results, the two recorders must have been left with the same trail, so a
        // bench that reached the right record by other requests would still fail.
        EXPECT_EQ(Trail(recorders[number]), Trail(twin.model));
    }

    // The block reads of the recorder at `address` on `port`, in order.
    std::vector<WireLine::Exchange> ReadsOf(const std::string& port, int address) const {
        std::vector<WireLine::Exchange> reads;
        for (const auto& e : wires.at(port)->made) {
            if (e.request.address == address && e.request.code == kCodeReadMeasurements) {
                reads.push_back(e);
            }
        }
        return reads;
    }
};

}  // namespace tesmar::testing
