// An independent Modbus peer (pymodbus) reads what the wizard's client reads, in both framings.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "tesmar/link/modbus_client.h"
#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tests/e2e/python_peer.h"
#include "tests/e2e/recorder_emulator_process.h"

namespace emu::testing {
namespace {

using Values = std::vector<long>;

constexpr int kAddress = 5;

// Runs the peer and collects its lines: a name, then decimal values (or "error ...").
std::map<std::string, Values> PeerReadings(const std::string& line, const std::string& framing,
                                           std::string& output) {
    // Stderr is merged into the pipe, so a Python traceback lands in output and shows up in the
    // failure messages.
    const std::string command = std::string("/usr/bin/python3 ") + RECORDER_EMULATOR_PEER + " " +
                                line + " " + framing + " " + std::to_string(kAddress) + " 2>&1";
    std::map<std::string, Values> readings;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        // An empty map makes the comparisons in the test fail, because looking up a missing name
        // gives an empty list.
        return readings;
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        output += buffer;
        std::istringstream words(buffer);
        std::string name;
        words >> name;
        Values values;
        // Extraction stops at the first word that is not a number, so "error ..." leaves no values
        // and its text survives only in output.
        for (long v; words >> v;) {
            values.push_back(v);
        }
        readings[name] = values;
    }
    pclose(pipe);
    return readings;
}

class PeerTest : public ::testing::TestWithParam<std::string> {
protected:
    // The array carries the values out and is read back after the call, so a read passes zeros
    // just to set the count. EXPECT_EQ is used because ASSERT_EQ needs a void function; after a
    // failure the test goes on with whatever the array holds.
    Values Call(int code, int reg, std::vector<std::int32_t> values) {
        tesmar::RegisterArray array(values.size());
        array.PutAll(values);
        EXPECT_EQ(
            client->RegisterRequest(kAddress, code, reg, static_cast<int>(values.size()), array), 1)
            << client->LastErrorText();
        return {array.Values().begin(), array.Values().end()};
    }
    void Write(int reg, std::vector<std::int32_t> values) {
        Call(tesmar::kCodeWriteReadRegisters, reg, std::move(values));
    }
    Values Read(int code, int reg, int count) {
        return Call(code, reg, std::vector<std::int32_t>(count, 0));
    }

    tesmar::SystemClock clock;
    std::ostringstream trace;
    // Declared after clock and trace, which it is built with, so it is destroyed before them. A
    // pointer lets the test drop the client midway.
    std::unique_ptr<tesmar::ModbusClient> client =
        std::make_unique<tesmar::ModbusClient>(clock, trace);
};

TEST_P(PeerTest, ReadsTheSameValuesAsTheWizardsClient) {
    const std::string peerProblem = bench::testing::PythonPeerProblem();
    ASSERT_TRUE(peerProblem.empty()) << peerProblem;
    const bool ascii = GetParam() == "ascii";
    EmulatorProcess emulator({"--address", std::to_string(kAddress), "--serial", "70001",
                              "--password", "11112222", "--busy-ms", "0", "--framing", GetParam()});
    ASSERT_TRUE(emulator.Started());
    // With noise off, readings taken at different moments by the client and the peer can be equal.
    for (const char* command :
         {"noise off", "signal 13", "autoplay off", "clock set 2026-12-15 10:00:30"}) {
        ASSERT_THAT(emulator.Control(command), ::testing::StartsWith("ok"));
    }
    // ASCII framing sends hex characters, which fit in 7 data bits; RTU sends raw bytes and needs
    // all 8.
    ASSERT_EQ(client->OpenPort(emulator.Line() + (ascii ? ",115200,E,7,2" : ",115200,E,8,2")), 1)
        << client->LastErrorText();

    // A recording with one dip in its log, configured by the wizard's client.
    Write(tesmar::kRegPassword, {1111, 2222});
    Write(tesmar::kRegDipsProgrammeName, {61135, 58850, 60144, 224, 8192});
    Write(tesmar::kRegClockDay, {9845});
    Write(tesmar::kRegRecordingStart, {600, 600});
    Write(tesmar::kRegOperatingMode, {tesmar::kOperatingModeWork});
    ASSERT_EQ(emulator.Control("play dip 30 20000"), "ok played and logged");

    std::map<std::string, Values> mine;
    mine["serial"] = Read(tesmar::kCodeReadRegisters, tesmar::kRegSerialNumber, 2);
    mine["recording"] = Read(tesmar::kCodeReadRegisters, tesmar::kRegDipsProgrammeName,
                             tesmar::kDipsProgrammeNameCount);
    mine["mode"] = Read(tesmar::kCodeReadRegisters, tesmar::kRegOperatingMode, 1);
    mine["main"] =
        Read(tesmar::kCodeReadMeasurements, tesmar::kRegMainBlock, tesmar::kMainBlockCount);
    mine["harmonicsC"] =
        Read(tesmar::kCodeReadMeasurements, tesmar::kRegHarmonicsPhases[2], tesmar::kHarmonicCount);
    tesmar::Identification id{};
    ASSERT_EQ(client->Identify(kAddress, id), 1) << client->LastErrorText();
    // The client's values come without the second one expected from the peer, so 255 is put
    // between id[0] and id[1] to line the two lists up.
    mine["identify"] = {id[0], 0xFF, id[1], id[2], id[3], id[4], id[5], id[6]};
    tesmar::RegisterArray events(tesmar::kEventLogBlockWords);
    ASSERT_EQ(client->BlockRequest(kAddress, tesmar::kCodeReadBlock, tesmar::kBlockEventLogFirst,
                                   tesmar::kEventLogOffset, tesmar::kEventLogBlockWords, events),
              1);
    mine["events"] = Values(events.Values().begin(), events.Values().end());
    // Kept out of mine, because the clock moves on between the two readings and exact equality
    // could fail.
    const Values clock = Read(tesmar::kCodeReadRegisters, tesmar::kRegClock, 2);
    client.reset();  // the peer has the line to itself

    std::string output;
    auto peer = PeerReadings(emulator.Line(), GetParam(), output);
    for (const auto& [name, values] : mine) {
        EXPECT_EQ(peer[name], values) << name << "\n" << output;
    }
    // The password 11112222 given to the emulator, as two halves of four digits.
    EXPECT_EQ(peer["login"], (Values{1111, 2222})) << output;
    ASSERT_EQ(peer["clock"].size(), 2u) << output;
    // The first word is the high one: {1, 65535} is 131071 and {2, 0} is 131072, one apart
    // although the words differ widely. So the words are joined before the tolerance of 2 is
    // applied.
    EXPECT_NEAR(peer["clock"][0] * 65536.0 + peer["clock"][1], clock[0] * 65536.0 + clock[1], 2);
}

INSTANTIATE_TEST_SUITE_P(Framings, PeerTest, ::testing::Values("ascii", "rtu"));

}  // namespace
}  // namespace emu::testing
