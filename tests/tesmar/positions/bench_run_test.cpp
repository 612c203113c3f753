// A bench of positions measured side by side: each position gets exactly what a single run of
// its recorder gets, a fault stays in its position, and the bench takes the time of one.

#include "tesmar/positions/bench_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tesmar/protocol/protocol_document.h"
#include "tesmar/protocol/record_file.h"
#include "tesmar/recorder/recorder_connection.h"
#include "tests/support/measured_readings.h"
#include "tests/support/procedure_driver.h"
#include "tests/tesmar/positions/bench_setup.h"
#include "tests/tesmar/positions/side_by_side.h"
#include "tests/tesmar/positions/single_twin.h"

namespace tesmar {
namespace {

using namespace std::chrono_literals;
using testing::BenchSetup;
using testing::BusModel;
using testing::EventQueue;
using testing::kRightPassword;
using testing::MakeRecorder;
using testing::Protocol;
using testing::RecorderModel;
using testing::RecordText;
using testing::SchemeOf;
using testing::ScriptedPrompts;
using testing::Serve;
using testing::SideBySide;
using testing::Single;
using testing::Trail;
using testing::UnitOf;
using testing::WireLine;

class BenchRunTest : public ::testing::Test, public BenchSetup {};

TEST_F(BenchRunTest, EachPositionWritesTheProtocolOfItsSingleRun) {
    BuildThree();
    const auto connected = Connect();
    EXPECT_EQ(connected->Succeeded(), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(SerialNumberProblems(*bench).empty());
    EXPECT_FALSE(prompts.waitCursor) << "once every position is connected";
    const int signals[] = {0, 3, 6, 11};
    for (const int signal : signals) {
        const auto run = Measure(signal);
        EXPECT_EQ(run->Succeeded(), (std::vector<int>{1, 2, 3})) << "signal " << signal;
    }
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(prompts.passwordPrompts, 3);

    const std::map<int, std::string> addresses{{1, "1"}, {2, "2"}, {3, "1"}};
    for (const auto& [number, address] : addresses) {
        Single twin(UnitOf(number), address);
        for (const int signal : signals) {
            twin.Measure(signal);
        }
        ExpectTwin(number, twin);
    }
    // The twins differ from each other, so a mix-up would have shown.
    EXPECT_NE(Protocol(bench->Position(1)->record, bench->Position(1)->states),
              Protocol(bench->Position(2)->record, bench->Position(2)->states));
}

TEST_F(BenchRunTest, EveryPositionKeepsTheScheduleOfASingleRunOnItsSharedLine) {
    BuildThree();
    Connect();
    const auto before = clock.monotonic;
    Measure(2);
    const std::pair<std::string, int> positions[] = {{"COM1", 1}, {"COM1", 2}, {"COM2", 1}};
    for (const auto& [port, address] : positions) {
        SCOPED_TRACE(port + " " + std::to_string(address));
        const auto reads = ReadsOf(port, address);
        ASSERT_EQ(reads.size(), 60u);
        // The settling after the nominal voltage's write, then a second after each answer.
        std::chrono::steady_clock::time_point voltageWritten{};
        for (const auto& e : wires.at(port)->made) {
            if (e.request.address == address && e.request.reg == kRegNominalVoltage &&
                e.start > before) {
                voltageWritten = e.end;
            }
        }
        EXPECT_GE(reads.front().start - voltageWritten, MeasurementRun::kSettle + 1s);
        for (std::size_t i = 1; i < reads.size(); ++i) {
            EXPECT_GE(reads[i].start - reads[i - 1].end, 1s) << "read " << i;
        }
        for (std::size_t i = 0; i < reads.size(); ++i) {
            const int block = static_cast<int>(i + 1) % 4;
            EXPECT_EQ(reads[i].request.reg,
                      block == 0 ? kRegMainBlock : kRegHarmonicsPhases[block - 1]);
        }
    }
    // The shared line never carried two exchanges at once.
    const auto& shared = wires.at("COM1")->made;
    for (std::size_t i = 1; i < shared.size(); ++i) {
        EXPECT_GE(shared[i].start, shared[i - 1].end);
    }
}

// A recorder falls silent in the middle of a signal: its position is taken out with the text
// of the silence naming it, without a dialog; the others measure on; it keeps what it measured
// before, exactly as a single run given up at that moment keeps it.
TEST_F(BenchRunTest, ASilentRecorderLeavesTheOthersCompleteAndKeepsWhatItMeasured) {
    BuildThree();
    Connect();
    Measure(0);
    auto& script = recorders[2].failures[RecorderModel::kMeasure];
    script.assign(25, testing::Through());
    script.insert(script.end(), 1000, testing::Timeout());
    const auto run = Measure(1);
    EXPECT_EQ(run->Succeeded(), (std::vector<int>{1, 3}));
    EXPECT_EQ(bench->Position(2)->State(), PositionState::TakenOut);
    EXPECT_EQ(bench->Position(2)->Fault(), "Место 2: Таймаут приема пакета");
    EXPECT_TRUE(prompts.shown.empty()) << "no dialog holds the bench";
    const std::size_t callsWhenTakenOut = recorders[2].calls.size();
    EXPECT_EQ(Measure(7)->Succeeded(), (std::vector<int>{1, 3}));
    EXPECT_EQ(recorders[2].calls.size(), callsWhenTakenOut) << "taken out of the runs after";

    std::map<int, std::unique_ptr<Single>> twins;
    for (const auto& [number, address] :
         {std::pair(1, "1"), std::pair(2, "2"), std::pair(3, "1")}) {
        twins[number] = std::make_unique<Single>(UnitOf(number), address);
        twins[number]->Measure(0);
    }
    auto& twinScript = twins[2]->model.failures[RecorderModel::kMeasure];
    twinScript.assign(25, testing::Through());
    twinScript.insert(twinScript.end(), 1000, testing::Timeout());
    for (const int number : {1, 2, 3}) {
        twins[number]->Measure(1);
    }
    twins[1]->Measure(7);
    twins[3]->Measure(7);
    for (const int number : {1, 2, 3}) {
        ExpectTwin(number, *twins[number]);
    }
    EXPECT_EQ(bench->Position(2)->states.ItemState(SignalPage::Triangle, 0), SignalState::Passed);
    EXPECT_EQ(bench->Position(2)->states.ItemState(SignalPage::Triangle, 1),
              SignalState::NotTested);
}

struct ConnectionCase {
    const char* name;
    std::function<void(BenchSetup&)> fault;
    std::vector<std::string> faults;  // of positions 1, 2 and 3 ("" none)
};

// A recorder that cannot be connected is named with the text a single connection shows; the
// others are connected; fixed, it is put back and connected again.
TEST(BenchConnectionTest, APositionThatFailsToConnectIsNamedAndCanBeRetried) {
    const ConnectionCase cases[] = {
        {"not a ВМ7.14",
         [](BenchSetup& b) { b.recorders[2].identification[1] = 1; },
         {"", "Место 2: Неизвестный тип устройства!", ""}},
        {"nobody at the address",
         [](BenchSetup& b) { b.buses["COM1"].at.erase(2); },
         {"", "Место 2: Таймаут приема пакета", ""}},
        {"the shared port taken by another program",
         [](BenchSetup& b) { b.buses["COM1"].portTaken = true; },
         {"Место 1: " + std::string(kTextPortBusy), "Место 2: " + std::string(kTextPortBusy), ""}},
    };
    for (const ConnectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        BenchSetup b;
        b.BuildThree();
        const BusModel bus = b.buses["COM1"];
        const RecorderModel recorder = b.recorders[2];
        c.fault(b);
        b.Connect();
        for (const int number : {1, 2, 3}) {
            EXPECT_EQ(b.bench->Position(number)->Fault(), c.faults[number - 1]);
            EXPECT_EQ(b.bench->Position(number)->Runs(), c.faults[number - 1].empty());
        }
        EXPECT_TRUE(b.prompts.shown.empty());
        b.buses["COM1"] = bus;
        b.recorders[2] = recorder;
        for (BenchPosition* position : b.bench->Positions()) {
            position->PutBack();
        }
        EXPECT_EQ(b.Connect()->Succeeded(), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(b.bench->Position(2)->record.serialNumber, UnitOf(2).serial);
    }
}

struct FaultCase {
    const char* name;
    std::function<void(RecorderModel&)> fault;
    std::string expected;  // the position's fault; empty: it completes
};

// The faults of one recorder on a shared line, each kept in its position.
TEST(BenchFaultsTest, AFaultTakesOutOnlyItsPosition) {
    const FaultCase cases[] = {
        {"silent from the start",
         [](RecorderModel& m) { m.failEvery[RecorderModel::kWrite] = testing::Timeout(); },
         "Место 3: Таймаут приема пакета"},
        {"busy for ever",
         [](RecorderModel& m) { m.failEvery[RecorderModel::kMeasure] = testing::Busy(); },
         "Место 3: Modbus: Exeption 6"},
        {"refuses the password", [](RecorderModel& m) { m.password = 0x11112222; },
         "Место 3: Ошибка пароля"},
        {"refuses a read",
         [](RecorderModel& m) {
             m.failures[RecorderModel::kMeasure] = {testing::Through(), testing::Through(),
                                                    testing::ExceptionReply(2)};
         },
         "Место 3: Modbus: Exeption 2"},
        {"busy a while, then answers",
         [](RecorderModel& m) { m.failures[RecorderModel::kMeasure].assign(200, testing::Busy()); },
         ""},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        BenchSetup f;
        f.Build({{1, {"115200", "COM1", "1"}},
                 {2, {"115200", "COM2", "1"}},
                 {3, {"115200", "COM1", "3"}}});
        f.Connect();
        c.fault(f.recorders[3]);
        const auto run = f.Measure(4);
        const std::vector<int> all{1, 2, 3};
        const std::vector<int> others{1, 2};
        EXPECT_EQ(run->Succeeded(), c.expected.empty() ? all : others);
        EXPECT_EQ(f.bench->Position(3)->Fault(), c.expected);
        EXPECT_EQ(f.bench->Running().size(), c.expected.empty() ? 3u : 2u);
        EXPECT_TRUE(f.prompts.shown.empty());
        EXPECT_EQ(f.prompts.passwordPrompts, 3) << "a refused password is not asked again";
        for (const int number : {1, 2}) {
            Single twin(UnitOf(number), "1");
            twin.Measure(4);
            f.ExpectTwin(number, twin);
        }
        if (c.expected.empty()) {
            Single twin(UnitOf(3), "3");
            c.fault(twin.model);
            twin.Measure(4);
            f.ExpectTwin(3, twin);
        }
    }
}

// A bench of one is the single recorder: a failure is the operator's to retry, unnamed, and a
// busy recorder is asked again past the bench's limit; the record is the single run's.
TEST(BenchOfOneTest, TellsFailuresAsTheSingleRecorderDoes) {
    const FaultCase cases[] = {
        {"silent once",
         [](RecorderModel& m) {
             auto& script = m.failures[RecorderModel::kMeasure];
             script.assign(20, testing::Through());
             script.push_back(testing::Timeout());
         },
         "Таймаут приема пакета"},
        {"busy past the bench's limit",
         [](RecorderModel& m) { m.failures[RecorderModel::kMeasure].assign(700, testing::Busy()); },
         ""},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        BenchSetup b;
        b.Build({{1, {"115200", "COM1", "255"}}});
        b.Connect();
        c.fault(b.recorders[1]);
        EXPECT_EQ(b.Measure(5)->Succeeded(), (std::vector<int>{1}));
        EXPECT_EQ(b.bench->Position(1)->Fault(), "");
        if (c.expected.empty()) {
            EXPECT_TRUE(b.prompts.shown.empty());
        } else {
            ASSERT_EQ(b.prompts.shown.size(), 1u);
            EXPECT_EQ(b.prompts.shown[0].text, c.expected);
            EXPECT_EQ(b.prompts.shown[0].buttons, MessageButtons::RetryCancel);
        }
        Single twin(UnitOf(1), "255");
        c.fault(twin.model);
        twin.Measure(5, Answer::Retry);
        b.ExpectTwin(1, twin);
    }
}

TEST_F(BenchRunTest, APositionLeftOutTakesNoPartInTheRuns) {
    BuildThree();
    Connect();
    const std::string before = RecordText(bench->Position(2)->record, bench->Position(2)->states);
    const std::size_t calls = recorders[2].calls.size();
    bench->Position(2)->LeaveOut();
    const auto run = Measure(0);
    EXPECT_EQ(run->Runs().size(), 2u);
    EXPECT_EQ(run->Succeeded(), (std::vector<int>{1, 3}));
    EXPECT_EQ(recorders[2].calls.size(), calls);
    EXPECT_EQ(RecordText(bench->Position(2)->record, bench->Position(2)->states), before);
    EXPECT_EQ(bench->Position(2)->State(), PositionState::LeftOut);
}

// Eight recorders take the bench time of one, on separate lines and on one line at 115200
// bit/s: the prescribed waits are the same and a shared line adds only what its queue costs.
TEST_F(BenchRunTest, EightPositionsTakeTheBenchTimeOfOne) {
    const auto benchTime = [](const std::vector<PositionSettings>& settings) {
        BenchSetup f;
        f.Build(settings);
        f.Connect();
        BenchTime total;
        for (const int signal : {0, 1, 2}) {
            const BenchTime t = f.Measure(signal)->Time();
            total.waited += t.waited;
            total.onLine += t.onLine;
        }
        return total;
    };
    std::vector<PositionSettings> separate;
    std::vector<PositionSettings> shared;
    for (int n = 1; n <= 8; ++n) {
        separate.push_back({n, {"115200", "COM" + std::to_string(n), "1"}});
        shared.push_back({n, {"115200", "COM1", std::to_string(n)}});
    }
    const BenchTime one = benchTime({{1, {"115200", "COM1", "1"}}});
    // Three runs of a second's start, ten seconds' settling and 59 seconds between reads.
    EXPECT_EQ(one.waited, 3 * 71s);
    EXPECT_GT(one.onLine, 3 * 61 * 117ms) << "every exchange takes its wire time";
    const BenchTime eight = benchTime(separate);
    EXPECT_EQ(eight.Total(), one.Total());
    const BenchTime bus = benchTime(shared);
    EXPECT_EQ(bus.waited, one.waited);
    EXPECT_GT(bus.Total(), one.Total()) << "the shared line queues";
    EXPECT_LE(bus.Total().count(), one.Total().count() * 105 / 100);
    std::printf("bench time of one position %.3f s, of eight on one line %.3f s\n",
                one.Total().count() / 1e6, bus.Total().count() / 1e6);
}

}  // namespace
}  // namespace tesmar
