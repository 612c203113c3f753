// Dips and overvoltages on a bench: one recording start at the same minute on every position,
// then one read-out of each position's event log into its own record.

#include "tesmar/positions/bench_recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tesmar/measure/signal_programme.h"
#include "tesmar/recorder/event_log_read.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tesmar/recorder/recorder_time.h"
#include "tesmar/recorder/setup_mode_switch.h"
#include "tests/support/procedure_driver.h"
#include "tests/tesmar/positions/bench_setup.h"

namespace tesmar {
namespace {

using namespace std::chrono_literals;
using testing::BenchSetup;
using testing::RecorderModel;
using testing::SideBySide;
using testing::Single;
using testing::UnitOf;
using testing::WireLine;

constexpr std::uint32_t kDay = 9483;
constexpr std::uint32_t kSecondsInADay = 86400;
constexpr int kDipItem = 1;   // 80 %, 100 ms
constexpr int kOverItem = 6;  // an overvoltage

std::uint32_t At(std::uint32_t secondOfDay) {
    return kDay * kSecondsInADay + secondOfDay;
}

void SetClock(RecorderModel& model, std::uint32_t seconds) {
    model.registers[kRegClock] = static_cast<std::int32_t>(seconds >> 16);
    model.registers[kRegClock + 1] = static_cast<std::int32_t>(seconds & 0xFFFF);
}

// A recorder whose clock runs with the fake clock from `seconds` on.
class RunningClock final : public ModbusServer {
public:
    RunningClock(RecorderModel& model, const testing::FakeClock& clock, std::uint32_t seconds)
        : model_(model), clock_(clock), seconds_(seconds), from_(clock.monotonic) {}

    int OpenPort(const std::string& settings) override { return model_.OpenPort(settings); }
    LinkError LastError() const override { return model_.LastError(); }
    void SetTrace(int level) override { model_.SetTrace(level); }
    int ReadRegisters(int address, int reg, int count, RegisterArray& values) override {
        Tick();
        return model_.ReadRegisters(address, reg, count, values);
    }
    int Identify(int address, Identification& values) override {
        return model_.Identify(address, values);
    }
    int RegisterRequest(int address, int code, int reg, int count, RegisterArray& values) override {
        Tick();
        return model_.RegisterRequest(address, code, reg, count, values);
    }
    int BlockRequest(int address, int code, int block, int offset, int count,
                     RegisterArray& values) override {
        return model_.BlockRequest(address, code, block, offset, count, values);
    }

private:
    void Tick() {
        const auto since =
            std::chrono::duration_cast<std::chrono::seconds>(clock_.monotonic - from_);
        SetClock(model_, seconds_ + static_cast<std::uint32_t>(since.count()));
    }

    RecorderModel& model_;
    const testing::FakeClock& clock_;
    std::uint32_t seconds_;
    std::chrono::steady_clock::time_point from_;
};

// A log of one block: a dip and an overvoltage, a little apart per position (`shift`), so a
// mix-up between positions shows; past it the recorder answers exception 4.
void ServeLog(RecorderModel& model, int shift) {
    const auto set = [&model](int event, std::int32_t duration, std::int32_t level) {
        model.blocks[{kBlockEventLogFirst, kEventLogOffset + 2 * event}] = duration;
        model.blocks[{kBlockEventLogFirst, kEventLogOffset + 2 * event + 1}] = level;
    };
    set(0, 10, kEventDipBit | (1100 + shift));
    set(1, 4 + shift % 2, kEventOvervoltageBit | (7150 + 10 * shift));
    model.failures[RecorderModel::kBlockRead] = {testing::Through(), testing::ExceptionReply(4)};
}

struct EventsBench : BenchSetup {
    std::unique_ptr<BenchRun> StartRecording() {
        auto run = std::make_unique<BenchRun>(*bench, clock, StartRecordingEach(clock));
        SideBySide::Run(*run, queue);
        return run;
    }
    std::unique_ptr<BenchRun> ReadEvents(int item) {
        for (BenchPosition* position : bench->Running()) {
            ServeLog(recorders[position->Number()], position->Number());
        }
        auto run = std::make_unique<BenchRun>(*bench, clock, ReadEventsEach(clock, item));
        SideBySide::Run(*run, queue);
        MarkEvents(*run, *bench, item);
        return run;
    }
    // The exchanges of every line, in the order they began.
    std::vector<WireLine::Exchange> AllExchanges() const {
        std::vector<WireLine::Exchange> all;
        for (const auto& [port, wire] : wires) {
            all.insert(all.end(), wire->made.begin(), wire->made.end());
        }
        std::stable_sort(all.begin(), all.end(),
                         [](const auto& a, const auto& b) { return a.start < b.start; });
        return all;
    }
    // The start lies ahead of each recorder's clock (`clocks` at `begun`) when written, by the
    // single start's 31 s less the second its exchanges after the choice may take.
    void ExpectStartAhead(std::uint32_t start, const std::vector<std::uint32_t>& clocks,
                          std::chrono::steady_clock::time_point begun) const {
        for (const auto& [port, wire] : wires) {
            for (const auto& e : wire->made) {
                if (e.request.reg != kRegRecordingStart) {
                    continue;
                }
                const auto since =
                    std::chrono::duration_cast<std::chrono::seconds>(e.start - begun).count();
                const int n = port == "COM2" ? 3 : e.request.address;
                EXPECT_GE(start, clocks[static_cast<std::size_t>(n - 1)] + since + 30)
                    << "position " << n;
            }
        }
    }
    // When the recording of `number` starts, in seconds since 2000, as its registers say.
    std::uint32_t StartOf(int number) {
        const RecorderModel& m = recorders[number];
        EXPECT_EQ(m.registers.at(kRegRecordingStart + 1),
                  RepeatedStartMinute(m.registers.at(kRegRecordingStart)));
        return static_cast<std::uint32_t>(m.registers.at(kRegClockDay)) * kSecondsInADay +
               static_cast<std::uint32_t>(m.registers.at(kRegRecordingStart)) * 60;
    }
};

// A single run's "Запуск" and, once it started, "Считать" of the item on the twin, as the page
// runs them.
void StartAndRead(Single& twin, int item, int& block) {
    SetupModeSwitch toSetupMode(twin.session, twin.clock,
                                {.askConfirmation = false, .silent = false});
    RecordingStart start(twin.session, toSetupMode);
    if (!testing::ProcedureDriver{twin.clock}.Run(start).Succeeded()) {
        return;
    }
    block = 0;
    const int signal = SignalAt(SignalPage::Dips, item);
    EventLogRead read(twin.session, twin.clock, item,
                      {twin.record.EventLevel(signal), twin.record.EventDuration(signal)}, block);
    testing::ProcedureDriver{twin.clock}.Run(read);
    if (read.ItemState()) {
        twin.states.SetShown(SignalPage::Dips);
        twin.states.SetState(signal, *read.ItemState());
    }
}

struct MinuteCase {
    const char* name;
    std::vector<std::uint32_t> clocks;  // of positions 1, 2, 3 when the start begins
    std::uint32_t start;                // the bench's start
    std::vector<int> days;              // each position's day and minute as written
    std::vector<int> minutes;
};

// The positions reach their clock reads one after another; whatever their clocks read, they all
// record from one minute, at least as far ahead of each as a single start keeps it, and nothing
// of it is written before every clock is read.
TEST(BenchRecordingStartTest, EveryPositionStartsAtTheSameMinute) {
    const int d = static_cast<int>(kDay);
    const MinuteCase cases[] = {
        {"clocks alike", {At(43210), At(43210), At(43210)}, At(43260), {d, d, d}, {721, 721, 721}},
        // Alone, the first would start 31 s on and the second, read past the half minute, a
        // minute later: the bench takes the later.
        {"half a minute apart",
         {At(43229), At(43230), At(43259)},
         At(43320),
         {d, d, d},
         {722, 722, 722}},
        {"one past midnight",
         {At(86359), At(kSecondsInADay + 5), At(86350)},
         At(kSecondsInADay + 60),
         {d, d + 1, d},
         {1441, 1, 1441}},
    };
    for (const MinuteCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventsBench b;
        b.BuildThree();
        b.Connect();
        std::vector<std::unique_ptr<RunningClock>> clocks;
        const std::pair<std::string, int> places[] = {{"COM1", 1}, {"COM1", 2}, {"COM2", 1}};
        for (int n = 1; n <= 3; ++n) {
            clocks.push_back(
                std::make_unique<RunningClock>(b.recorders[n], b.clock, c.clocks[n - 1]));
            b.buses[places[n - 1].first].at[places[n - 1].second] = clocks.back().get();
        }
        const auto begun = b.clock.monotonic;
        EXPECT_EQ(b.StartRecording()->Succeeded(), (std::vector<int>{1, 2, 3}));
        EXPECT_TRUE(b.prompts.shown.empty());
        std::chrono::steady_clock::time_point lastClockRead{};
        std::chrono::steady_clock::time_point firstStartWritten =
            std::chrono::steady_clock::time_point::max();
        for (const auto& e : b.AllExchanges()) {
            if (e.request.reg == kRegClock) {
                lastClockRead = std::max(lastClockRead, e.end);
            }
            if (e.request.reg == kRegRecordingStart) {
                firstStartWritten = std::min(firstStartWritten, e.start);
            }
        }
        EXPECT_LT(lastClockRead, firstStartWritten);
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE("position " + std::to_string(n));
            const RecorderModel& m = b.recorders[n];
            EXPECT_EQ(m.registers.at(kRegClockDay), c.days[n - 1]);
            EXPECT_EQ(m.registers.at(kRegRecordingStart), c.minutes[n - 1]);
            EXPECT_EQ(b.StartOf(n), c.start);
            EXPECT_EQ(b.bench->Position(n)->eventBlock, 0);
        }
        b.ExpectStartAhead(c.start, c.clocks, begun);
    }
}

// A recorder slow to reach setup mode holds the others at their clock reads for about a minute,
// and then reads its own clock or is taken out: the start is chosen from their clocks as they are
// then, not as they were read.
TEST(BenchRecordingStartTest, APositionThatHoldsTheOthersUpMovesTheMinuteOn) {
    const struct {
        const char* name;
        int busyReads;
        bool slowStarts;
    } cases[] = {{"then ready", 200, true}, {"and never ready", 2000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventsBench b;
        b.BuildThree();
        b.Connect();
        // The half minute just passed: a start chosen from the first reads lies 31 s ahead.
        const std::uint32_t clock = At(43225);
        std::vector<std::unique_ptr<RunningClock>> clocks;
        const std::pair<std::string, int> places[] = {{"COM1", 1}, {"COM1", 2}, {"COM2", 1}};
        for (int n = 1; n <= 3; ++n) {
            clocks.push_back(std::make_unique<RunningClock>(b.recorders[n], b.clock, clock));
            b.buses[places[n - 1].first].at[places[n - 1].second] = clocks.back().get();
        }
        RecorderModel& slow = b.recorders[3];
        slow.registers[kRegOperatingMode] = kOperatingModeWork;
        auto& reads = slow.failures[RecorderModel::kRead];
        reads = {testing::Through()};
        reads.insert(reads.end(), static_cast<std::size_t>(c.busyReads), testing::Busy());
        const auto begun = b.clock.monotonic;
        const auto run = b.StartRecording();
        const std::vector<int> all{1, 2, 3};
        const std::vector<int> others{1, 2};
        EXPECT_EQ(run->Succeeded(), c.slowStarts ? all : others);
        EXPECT_EQ(b.bench->Position(3)->Fault().rfind("Место 3: ", 0),
                  c.slowStarts ? std::string::npos : 0u);
        EXPECT_TRUE(b.prompts.shown.empty());
        const std::uint32_t start = b.StartOf(1);
        EXPECT_EQ(b.StartOf(2), start);
        if (c.slowStarts) {
            EXPECT_EQ(b.StartOf(3), start);
        }
        EXPECT_GT(start, clock + 60) << "later than any first read would choose";
        b.ExpectStartAhead(start, {clock, clock, clock}, begun);
    }
}

// Each position's record after "Запуск" and "Считать" of a dip and an overvoltage is its single
// run's with the same events: the same requests, the same protocol and record file.
TEST(BenchEventsTest, EachRecordIsItsSingleRunsWithTheSameEvents) {
    EventsBench b;
    b.BuildThree();
    b.Connect();
    for (int n = 1; n <= 3; ++n) {
        SetClock(b.recorders[n], At(43210));
    }
    for (const int item : {kDipItem, kOverItem}) {
        EXPECT_EQ(b.StartRecording()->Succeeded(), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(b.ReadEvents(item)->Succeeded(), (std::vector<int>{1, 2, 3}));
    }
    EXPECT_TRUE(b.prompts.shown.empty());
    const std::map<int, std::string> addresses{{1, "1"}, {2, "2"}, {3, "1"}};
    for (const auto& [number, address] : addresses) {
        Single twin(UnitOf(number), address);
        SetClock(twin.model, At(43210));
        int block = 0;
        for (const int item : {kDipItem, kOverItem}) {
            ServeLog(twin.model, number);
            StartAndRead(twin, item, block);
        }
        b.ExpectTwin(number, twin);
        EXPECT_EQ(b.bench->Position(number)->eventBlock, block);
    }
    for (int n = 1; n <= 3; ++n) {
        const BenchPosition& p = *b.bench->Position(n);
        EXPECT_EQ(p.states.ItemState(SignalPage::Dips, kDipItem), SignalState::Passed);
        EXPECT_EQ(p.record.EventLevel(SignalAt(SignalPage::Dips, kDipItem)).count, 1);
    }
    EXPECT_NE(
        b.bench->Position(1)->record.EventLevel(SignalAt(SignalPage::Dips, kOverItem)).extreme,
        b.bench->Position(2)->record.EventLevel(SignalAt(SignalPage::Dips, kOverItem)).extreme)
        << "the positions' events differ, so a mix-up would show";
}

struct EventFaultCase {
    const char* name;
    std::function<void(RecorderModel&)> beforeStart;
    std::function<void(RecorderModel&)> beforeRead;
    std::string expected;  // position 3's fault
    bool started;          // position 3's recording started
    bool asItsSingleRun;   // its record is that of its single run with the same fault
};

// A fault in one position's start or read-out takes it out; the others start at their minute
// without waiting for it and read their logs as their single runs do.
TEST(BenchEventsTest, AFaultTakesOutOnlyItsPosition) {
    const auto none = [](RecorderModel&) {};
    const EventFaultCase cases[] = {
        {"silent from the start",
         [](RecorderModel& m) { m.failEvery[RecorderModel::kRead] = testing::Timeout(); }, none,
         "Место 3: Таймаут приема пакета", false, false},
        {"refuses the password", [](RecorderModel& m) { m.password = 0x11112222; }, none,
         "Место 3: Ошибка пароля", false, false},
        {"refuses a block of the configuration",
         [](RecorderModel& m) {
             m.failures[RecorderModel::kBlockWrite] = {testing::Through(),
                                                       testing::ExceptionReply(3)};
         },
         none, "Место 3: Modbus: Exeption 3", false, true},
        {"does not enter РАБОТА",
         [](RecorderModel& m) { m.ignoredWrites.insert(kRegOperatingMode); }, none,
         "Место 3: " + std::string(kTextNotWorking), false, true},
        {"refuses a block of its log", none,
         [](RecorderModel& m) {
             m.failures[RecorderModel::kBlockRead] = {testing::ExceptionReply(2)};
         },
         "Место 3: Modbus: Exeption 2", true, true},
    };
    for (const EventFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventsBench b;
        b.Build({{1, {"115200", "COM1", "1"}},
                 {2, {"115200", "COM2", "1"}},
                 {3, {"115200", "COM1", "3"}}});
        b.Connect();
        for (int n = 1; n <= 3; ++n) {
            SetClock(b.recorders[n], At(43210));
        }
        c.beforeStart(b.recorders[3]);
        const std::vector<int> all{1, 2, 3};
        const std::vector<int> others{1, 2};
        EXPECT_EQ(b.StartRecording()->Succeeded(), c.started ? all : others);
        for (BenchPosition* p : b.bench->Running()) {
            ServeLog(b.recorders[p->Number()], p->Number());
        }
        c.beforeRead(b.recorders[3]);
        auto run = std::make_unique<BenchRun>(*b.bench, b.clock, ReadEventsEach(b.clock, kDipItem));
        SideBySide::Run(*run, b.queue);
        MarkEvents(*run, *b.bench, kDipItem);
        EXPECT_EQ(run->Succeeded(), others);
        EXPECT_EQ(b.bench->Position(3)->Fault(), c.expected);
        EXPECT_TRUE(b.prompts.shown.empty());
        const std::map<int, std::string> addresses{{1, "1"}, {2, "1"}, {3, "3"}};
        for (const auto& [number, address] : addresses) {
            if (number == 3 && !c.asItsSingleRun) {
                continue;
            }
            Single twin(UnitOf(number), address);
            SetClock(twin.model, At(43210));
            if (number == 3) {
                c.beforeStart(twin.model);
            }
            ServeLog(twin.model, number);
            if (number == 3) {
                c.beforeRead(twin.model);
            }
            int block = 0;
            StartAndRead(twin, kDipItem, block);
            b.ExpectTwin(number, twin);
        }
    }
}

// A bench of one starts and reads as the single recorder, at the minute its own clock gives.
TEST(BenchEventsTest, ABenchOfOneIsTheSingleRun) {
    for (const std::uint32_t second : {43229u, 43230u, 86399u}) {
        SCOPED_TRACE(second);
        EventsBench b;
        b.Build({{1, {"115200", "COM1", "7"}}});
        b.Connect();
        SetClock(b.recorders[1], At(second));
        EXPECT_EQ(b.StartRecording()->Succeeded(), (std::vector<int>{1}));
        EXPECT_EQ(b.ReadEvents(kOverItem)->Succeeded(), (std::vector<int>{1}));
        Single twin(UnitOf(1), "7");
        SetClock(twin.model, At(second));
        ServeLog(twin.model, 1);
        int block = 0;
        StartAndRead(twin, kOverItem, block);
        b.ExpectTwin(1, twin);
    }
}

// The operator gives up the wait for the start: the positions that were waiting record, and go
// back to setup mode, each asking first; given up while configuring, none records.
TEST(BenchEventsTest, AWaitGivenUpSendsTheRecordingPositionsBackToSetupMode) {
    const struct {
        const char* name;
        std::chrono::milliseconds cancelAfter;
        std::vector<int> recording;
    } cases[] = {{"while waiting", 30s, {1, 2, 3}}, {"while configuring", 1s, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventsBench b;
        b.BuildThree();
        b.Connect();
        for (int n = 1; n <= 3; ++n) {
            SetClock(b.recorders[n], At(43210));
        }
        BenchRun run(*b.bench, b.clock, StartRecordingEach(b.clock));
        SideBySide driver(b.queue);
        for (PositionRun* each : run.Runs()) {
            driver.Start(*each, [&run, each](const Step& end) { run.Ended(*each, end); });
        }
        b.queue.After(c.cancelAfter, [&run] {
            for (PositionRun* each : run.Runs()) {
                each->Cancel();
            }
        });
        b.queue.Run();
        EXPECT_TRUE(run.Succeeded().empty());
        EXPECT_EQ(RecordingWhenCancelled(run), c.recording);
        EXPECT_EQ(b.bench->Running().size(), 3u) << "giving up is no fault";
        if (c.recording.empty()) {
            continue;
        }
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(b.recorders[n].registers[kRegOperatingMode], kOperatingModeWork);
        }
        BenchRun back(*b.bench, b.clock, ReturnToSetupModeEach(b.clock));
        SideBySide::Run(back, b.queue);
        EXPECT_EQ(back.Succeeded(), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(b.prompts.shown.size(), 3u) << "each recorder's recording is asked for";
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(b.recorders[n].registers[kRegOperatingMode], kOperatingModeSetup);
        }
    }
}

}  // namespace
}  // namespace tesmar
