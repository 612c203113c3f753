// recorder-emulator serving a bench: several recorders fed by one calibrator, each on a
// pseudo-terminal of its own or all as addresses on one, driven over the real lines.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>

#include "tesmar/link/modbus_framing.h"
#include "tesmar/link/modbus_pdu.h"
#include "tesmar/link/serial_line.h"
#include "tesmar/recorder/recorder_registers.h"
#include "tests/e2e/recorder_emulator_process.h"

namespace emu::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const tesmar::ModbusRequest kReadSerial = tesmar::ReadRegistersRequest{
    tesmar::kFunctionReadHoldingRegisters, tesmar::kRegSerialNumber, 2};
const tesmar::ModbusRequest kReadMain = tesmar::ReadRegistersRequest{
    tesmar::kFunctionReadInputRegisters, tesmar::kRegMainBlock, tesmar::kMainBlockCount};

struct Reply {
    int address;
    std::vector<std::uint16_t> words;  // empty for anything but a register reply
    friend bool operator==(const Reply&, const Reply&) = default;
};

std::ostream& operator<<(std::ostream& out, const Reply& r) {
    out << "{address " << r.address << ":";
    for (const auto w : r.words) {
        out << " " << w;
    }
    return out << "}";
}

// The program's side of one line: sends requests, collects the reply frames in order.
class Wire {
public:
    Wire(const std::string& port, tesmar::FramingKind framing)
        : requests_(tesmar::MakeFraming(framing, tesmar::PduDirection::Request)),
          replies_(tesmar::MakeFraming(framing, tesmar::PduDirection::Reply)) {
        tesmar::LineSettings settings;
        settings.port = port;
        settings.dataBits = framing == tesmar::FramingKind::Ascii ? 7 : 8;
        line_ = tesmar::SerialLine::Open(settings).line;
    }

    bool Open() const { return line_ != nullptr; }

    void Send(int address, const tesmar::ModbusRequest& request) {
        const auto bytes =
            requests_->Encode({static_cast<std::uint8_t>(address), tesmar::EncodeRequest(request)});
        ASSERT_EQ(line_->Write(bytes), 0);
    }

    // The next `count` reply frames; fewer only when the line stays quiet for several seconds
    // (a hung emulator fails the test instead of hanging it).
    std::vector<Reply> Take(std::size_t count) {
        std::vector<Reply> got;
        std::uint8_t buffer[512];
        while (got.size() < count) {
            const tesmar::ReadResult r = line_->Read(buffer, std::chrono::seconds(5));
            if (r.status != tesmar::ReadResult::Status::Data) {
                break;
            }
            for (const auto& event : replies_->Push(std::span(buffer, r.count))) {
                Reply reply{event.frame.address, {}};
                const auto decoded = tesmar::DecodeReply(event.frame.pdu);
                if (const auto* words = std::get_if<tesmar::RegistersReply>(&decoded.value)) {
                    reply.words = words->values;
                }
                got.push_back(reply);
            }
        }
        return got;
    }

    // One request and its one reply's words.
    std::vector<std::uint16_t> Ask(int address, const tesmar::ModbusRequest& request) {
        Send(address, request);
        const std::vector<Reply> got = Take(1);
        return got.size() == 1 && got[0].address == address ? got[0].words
                                                            : std::vector<std::uint16_t>{};
    }

private:
    std::unique_ptr<tesmar::SerialLine> line_;
    std::unique_ptr<tesmar::Framing> requests_;
    std::unique_ptr<tesmar::Framing> replies_;
};

std::vector<std::string> OutputLines(const EmulatorProcess& emulator) {
    std::vector<std::string> lines;
    std::istringstream in(emulator.Output());
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(RecorderEmulatorBench, OneRecorderPrintsItsLineAsBefore) {
    EmulatorProcess emulator({"--serial", "4242"});
    ASSERT_TRUE(emulator.Started()) << emulator.Output();
    const auto lines = OutputLines(emulator);
    ASSERT_EQ(lines.size(), 1u) << emulator.Output();
    EXPECT_THAT(lines[0], ::testing::MatchesRegex(
                              "recorder-emulator: line /dev/pts/[0-9]+ \\(link " + emulator.Line() +
                              "\\), ascii, address 1, "
                              "serial 4242, control " +
                              emulator.Folder() + "/control"));
}

TEST(RecorderEmulatorBench, RecordersOnLinesOfTheirOwnAnswerAsThemselvesFromOneCalibrator) {
    EmulatorProcess emulator({"--recorders", "3", "--serial", "11,22,33", "--framing",
                              "rtu,ascii,rtu", "--address", "1,2,3", "--busy-ms", "0"});
    ASSERT_TRUE(emulator.Started()) << emulator.Output();
    // What a test or a demo reads to find each recorder.
    const auto lines = OutputLines(emulator);
    ASSERT_EQ(lines.size(), 4u) << emulator.Output();
    const char* framings[] = {"rtu", "ascii", "rtu"};
    for (int k = 1; k <= 3; ++k) {
        EXPECT_THAT(
            lines[static_cast<std::size_t>(k - 1)],
            ::testing::MatchesRegex("recorder-emulator: recorder " + std::to_string(k) +
                                    ": line /dev/pts/[0-9]+ \\(link " + emulator.Line(k) + "\\), " +
                                    framings[k - 1] + ", address " + std::to_string(k) +
                                    ", serial " + std::to_string(11 * k)));
    }
    EXPECT_EQ(lines[3], "recorder-emulator: 3 recorders on 3 lines, one calibrator, control " +
                            emulator.Folder() + "/control");

    std::vector<std::unique_ptr<Wire>> wires;
    for (int k = 1; k <= 3; ++k) {
        wires.push_back(std::make_unique<Wire>(
            emulator.Line(k), k == 2 ? tesmar::FramingKind::Ascii : tesmar::FramingKind::Rtu));
        ASSERT_TRUE(wires.back()->Open()) << k;
        EXPECT_EQ(emulator.Control("recorder " + std::to_string(k) + " noise off"), "ok noise off");
    }
    for (int k = 1; k <= 3; ++k) {
        EXPECT_THAT(wires[static_cast<std::size_t>(k - 1)]->Ask(k, kReadSerial),
                    ElementsAre(0, 11 * k));
    }
    for (const char* signal : {"signal 13", "recorder 3 signal 7"}) {
        ASSERT_THAT(emulator.Control(signal), ::testing::StartsWith("ok signal")) << signal;
        const auto first = wires[0]->Ask(1, kReadMain);
        ASSERT_EQ(first.size(), std::size_t{tesmar::kMainBlockCount}) << signal;
        EXPECT_EQ(wires[1]->Ask(2, kReadMain), first) << signal;
        EXPECT_EQ(wires[2]->Ask(3, kReadMain), first) << signal;
    }

    // Silence on recorder 2 leaves recorders 1 and 3 answering.
    EXPECT_EQ(emulator.Control("recorder 2 fault silence 1"), "ok faults: silence x1");
    wires[1]->Send(2, kReadSerial);
    EXPECT_THAT(wires[0]->Ask(1, kReadSerial), ElementsAre(0, 11));
    EXPECT_THAT(wires[2]->Ask(3, kReadSerial), ElementsAre(0, 33));
    // The silenced request has been taken by then or soon: wait for it, not for a time.
    for (int i = 0; i < 500 && emulator.Status("faults", 2) != "none"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(emulator.Status("last", 2), "read 0 x2 -> no reply (fault)");
    EXPECT_EQ(emulator.Status("last", 1), "read 0 x2 -> ok");
    EXPECT_EQ(emulator.Status("last", 3), "read 0 x2 -> ok");
    // Nothing came from recorder 2 for it: the next reply on its line is the next request's.
    EXPECT_THAT(wires[1]->Ask(2, kReadSerial), ElementsAre(0, 22));
}

TEST(RecorderEmulatorBench, BusAnswersEachAddressOnceAndLeavesOthersSilent) {
    EmulatorProcess emulator(
        {"--recorders", "2", "--bus", "--address", "4", "--serial", "70", "--busy-ms", "0"});
    ASSERT_TRUE(emulator.Started()) << emulator.Output();
    const auto lines = OutputLines(emulator);
    ASSERT_EQ(lines.size(), 3u) << emulator.Output();
    EXPECT_THAT(lines[0], HasSubstr("(link " + emulator.Line() + "), ascii, address 4, serial 70"));
    EXPECT_THAT(lines[1], HasSubstr("(link " + emulator.Line() + "), ascii, address 5, serial 71"));
    EXPECT_EQ(lines[2], "recorder-emulator: 2 recorders on one bus, one calibrator, control " +
                            emulator.Folder() + "/control");

    Wire bus(emulator.Line(), tesmar::FramingKind::Ascii);
    ASSERT_TRUE(bus.Open());
    // Requests are answered in order, so a reply from an absent address or a second answer
    // would arrive among these.
    for (const int address : {3, 4, 6, 5, 1, 5, 255, 4}) {
        bus.Send(address, kReadSerial);
    }
    EXPECT_THAT(bus.Take(4), ElementsAre(Reply{4, {0, 70}}, Reply{5, {0, 71}}, Reply{5, {0, 71}},
                                         Reply{4, {0, 70}}));

    // The same calibrator on both.
    emulator.Control("recorder 1 noise off");
    emulator.Control("recorder 2 noise off");
    emulator.Control("signal 13");
    const auto four = bus.Ask(4, kReadMain);
    ASSERT_EQ(four.size(), std::size_t{tesmar::kMainBlockCount});
    EXPECT_EQ(bus.Ask(5, kReadMain), four);

    // Silence on one address leaves the other answering on the same wire.
    EXPECT_EQ(emulator.Control("recorder 2 fault silence 3"), "ok faults: silence x3");
    for (const int address : {5, 4, 5, 5, 4, 5}) {
        bus.Send(address, kReadSerial);
    }
    EXPECT_THAT(bus.Take(3), ElementsAre(Reply{4, {0, 70}}, Reply{4, {0, 70}}, Reply{5, {0, 71}}));
    EXPECT_EQ(emulator.Status("faults", 1), "none");
    EXPECT_EQ(emulator.Status("faults", 2), "none");
}

}  // namespace
}  // namespace emu::testing
