/*
 * Runs the link tool's entry function in-process against a model of the recorder, with string
 * streams in place of the console. The tests compare the exit status, the printed text and what
 * reached the model, for commands that succeed, for arguments that are refused and for calls that
 * fail on the line.
 */
#include "tesmar/tools/link/link_tool.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/recorder_model.h"

namespace tesmar {
namespace {

using testing::RecorderModel;

struct ToolCase {
    std::string name;
    std::vector<std::string> command;  // after --line and --address
    int status;
    std::string out;
};

// Registers are printed one to a line under their own numbers, counted up from the first, so a
// write from 641 shows 641 and 642. A usage error leaves the output empty.
const std::vector<ToolCase> kCases = {
    {"identify", {"identify"}, kToolOk, "1: 208\n2: 2\n3: 0\n4: 0\n5: 1\n6: 0\n7: 12345\n"},
    {"read", {"read", "0", "2"}, kToolOk, "0: 0\n1: 12345\n"},
    {"input", {"input", "2303", "1"}, kToolOk, "2303: 5000\n"},
    {"write_prints_the_answer", {"write", "641", "22000", "-1"}, kToolOk, "641: 22000\n642: -1\n"},
    {"clock", {"clock"}, kToolOk, "01.01.2000 18:12:16\n"},
    {"mode", {"mode"}, kToolOk, "1\n"},
    {"unknown_command", {"erase"}, kToolUsage, ""},
    {"read_without_count", {"read", "0"}, kToolUsage, ""},
    {"read_zero_count", {"read", "0", "0"}, kToolUsage, ""},
    {"value_beyond_16_bits", {"write", "641", "70000"}, kToolUsage, ""},
    {"not_a_number", {"read", "x", "1"}, kToolUsage, ""},
    {"mode_with_argument", {"mode", "1"}, kToolUsage, ""},
};

TEST(LinkTool, RunsOneCallAndPrintsWhatItRead) {
    for (const auto& c : kCases) {
        RecorderModel recorder;
        // A new model for each case keeps a write from leaking into the next one. The clock case
        // reads 690 as the high word and 691 as the low word of a count of seconds from the start
        // of 2000: 1 * 65536 + 0 seconds is 18:12:16.
        recorder.registers = {{1, 12345}, {518, 1}, {690, 1}, {691, 0}, {2303, 5000}};
        std::vector<std::string> args{"--line", "COM1,115200,E,7,2", "--address", "5"};
        args.insert(args.end(), c.command.begin(), c.command.end());
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunLinkTool(args, recorder, out, err), c.status) << c.name << ": " << err.str();
        EXPECT_EQ(out.str(), c.out) << c.name;
        EXPECT_EQ(recorder.trace, 0) << c.name;
        if (c.status == kToolUsage) {
            EXPECT_NE(err.str().find("usage:"), std::string::npos) << c.name;
        }
    }
}

TEST(LinkTool, NeedsLineAddressAndCommand) {
    RecorderModel recorder;
    std::ostringstream out;
    std::ostringstream err;
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{},
             std::vector<std::string>{"--line", "COM1,9600,E,7,2", "mode"},
             std::vector<std::string>{"--address", "5", "mode"},
             std::vector<std::string>{"--line", "COM1,9600,E,7,2", "--address", "5"},
             std::vector<std::string>{"--line", "COM1,9600,E,7,2", "--address", "x", "mode"},
             std::vector<std::string>{"--line"},
             std::vector<std::string>{"--verbose", "mode"},
         }) {
        EXPECT_EQ(RunLinkTool(args, recorder, out, err), kToolUsage);
    }
    // The recorder is shared by the whole list, so one check at the end shows that none of the
    // refused argument lists led to a call.
    EXPECT_TRUE(recorder.calls.empty());
}

TEST(LinkTool, PrintsTheLastErrorAndFailsWhenTheCallFails) {
    RecorderModel recorder;
    recorder.failEvery[testing::RecorderModel::kRead] = testing::Timeout();
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string> args{"--line", "COM1,9600,E,7,2", "--address",
                                        "5",      "--trace",         "mode"};
    EXPECT_EQ(RunLinkTool(args, recorder, out, err), kToolCallFailed);
    EXPECT_EQ(err.str(), "Таймаут приема пакета\n");
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(recorder.trace, kTraceFrames);

    recorder.portOpen = false;
    // The streams still hold the text of the first run, so the status alone is compared here.
    EXPECT_EQ(RunLinkTool(args, recorder, out, err), kToolCallFailed);
}

}  // namespace
}  // namespace tesmar
