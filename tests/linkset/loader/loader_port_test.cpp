/*
 * Runs a LoaderPort against an emulated loader through a device path, so opening the port, the
 * link's state machine and the reading thread are tested together. The fixture connects in SetUp
 * while the emulated loader is still off, so a test that needs a working link calls
 * ConnectAfterPowerOn first. The test thread fires the ticks and the answers arrive on another
 * thread, so results that depend on an answer are awaited, not read at once.
 */
#include "linkset/loader/loader_port.h"

#include <gtest/gtest.h>

#include <array>

#include "emulators/loader/loader_line.h"
#include "tests/linkset/support/wait_until.h"

namespace linkset {
namespace {

using namespace std::chrono_literals;
using testing::WaitUntil;

// The engine on a real line against the loader emulator; ticks are fired by the test while the
// reader thread answers, which also exercises their exclusion.
class LoaderPortTest : public ::testing::Test {
protected:
    static constexpr std::chrono::microseconds kFastLine{20};

    void SetUp() override { ASSERT_TRUE(port.Connect(line.DevicePath())); }

    // One tick after power-on is enough to start the exchange. The state is copied once per try,
    // so the three conditions are judged on the same snapshot; mode alone would not show that
    // identification has finished.
    bool ConnectAfterPowerOn() {
        line.SwitchOn();
        ticks.Fire();
        return WaitUntil([&] {
            const auto state = port.Link().State();
            return state.mode == LinkMode::Connected && state.identified && state.done;
        });
    }
    // Waits for done before comparing the tag, so a result left by another command does not pass
    // for this one. The span refers to the caller's buffer, which has to outlive the exchange.
    bool Run(CommandType type, std::uint16_t argument, std::span<std::uint8_t> data, int tag) {
        if (!port.Link().Request(type, argument, data, tag)) {
            return false;
        }
        return WaitUntil([&] { return port.Link().State().done; }) &&
               port.Link().State().tag == tag;
    }
    // Lets the line go quiet, then gives the silence its seven ticks.
    void FireSilence() {
        testing::WaitUntilQuiet([&] { return line.BytesReceived(); });
        ticks.Fire(7);
    }

    emu::LoaderLine line{emu::LoaderIdentity{{'1', '4', '2', '0'}, 3}, kFastLine};
    // The port takes a reference to ticks, so it is declared after it; members are destroyed in
    // reverse order, so the port goes first, while ticks and line still exist.
    ManualTickSource ticks;
    LoaderPort port{ticks};
};

TEST_F(LoaderPortTest, ConnectsOnlyAfterTheLoaderIsSwitchedOn) {
    EXPECT_EQ(port.Link().State().mode, LinkMode::Polling);
    ticks.Fire(8);
    // The switched-off loader has taken every poll and answered none.
    ASSERT_TRUE(WaitUntil([&] { return line.BytesReceived() >= 8; }));
    EXPECT_EQ(port.Link().State().mode, LinkMode::Polling);
    ASSERT_TRUE(ConnectAfterPowerOn());
    const auto state = port.Link().State();
    EXPECT_EQ(std::string(state.version.begin(), state.version.end()), "1420");
    EXPECT_EQ(state.blockCount, 3);
}

TEST_F(LoaderPortTest, WritesAndReadsSettingsCells) {
    ASSERT_TRUE(ConnectAfterPowerOn());
    // The cell is set inside the emulator and the write below is checked there too, so each
    // direction is proved without relying on the other. Both cell numbers are above 255 and need
    // more than one byte.
    line.SetCell(1022, 4);
    std::uint8_t value = 0;
    ASSERT_TRUE(Run(CommandType::ReadByte, 1022, std::span(&value, 1), 1));
    EXPECT_EQ(value, 4);
    value = 10;
    ASSERT_TRUE(Run(CommandType::WriteByte, 1023, std::span(&value, 1), 2));
    EXPECT_EQ(line.Cell(1023), 10);
}

TEST_F(LoaderPortTest, BlockWritesEndWithAChecksumTheLoaderAccepts) {
    ASSERT_TRUE(ConnectAfterPowerOn());
    std::array<std::uint8_t, 256> block{};
    for (std::uint16_t number = 0; number < 3; ++number) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            // The pattern differs between blocks and wraps at 256: index 85 of block 1 gives 256,
            // stored as 0.
            block[i] = static_cast<std::uint8_t>(i * 3 + number);
        }
        ASSERT_TRUE(Run(CommandType::WriteBlock, number, block, 10 + number)) << number;
    }
    // Comparing with an optional holding true also fails when no checksum was seen at all.
    EXPECT_EQ(line.LastChecksumGood(), std::optional<bool>(true));

    std::array<std::uint8_t, 256> readBack{};
    ASSERT_TRUE(Run(CommandType::ReadBlock, 1, readBack, 20));
    // Index 5 holds 16 in block 1, but 15 in block 0 and 17 in block 2, so reading the wrong block
    // shows.
    EXPECT_EQ(readBack[5], 5 * 3 + 1);
}

TEST_F(LoaderPortTest, RecoversFromLineFaultsAndPowerCycles) {
    struct Fault {
        const char* name;
        void (*inject)(emu::LoaderLine&);
    };
    const Fault faults[] = {
        {"lost answer", [](emu::LoaderLine& l) { l.LoseAnswers(1); }},
        {"garbled answers", [](emu::LoaderLine& l) { l.GarbleAnswers(3); }},
        {"power cycle",
         [](emu::LoaderLine& l) {
             l.SwitchOff();
             l.SwitchOn();
         }},
    };
    ASSERT_TRUE(ConnectAfterPowerOn());
    for (const auto& fault : faults) {
        std::uint8_t value = 0;
        // The fault is set before the request so that it strikes the request's own traffic. All
        // faults run on one link, so each starts from the state the previous recovery left.
        fault.inject(line);
        // Whatever the request meets, the link must end up connected again.
        port.Link().Request(CommandType::ReadByte, 1022, std::span(&value, 1), 5);
        FireSilence();
        // If the silence sent the link back to polling, this further tick lets it poll again.
        ticks.Fire();
        EXPECT_TRUE(WaitUntil([&] {
            const auto state = port.Link().State();
            return state.mode == LinkMode::Connected && state.identified && state.done;
        })) << fault.name;
    }
}

TEST_F(LoaderPortTest, SwitchedOffLoaderSendsTheLinkBackToPolling) {
    ASSERT_TRUE(ConnectAfterPowerOn());
    line.SwitchOff();
    FireSilence();
    const auto state = port.Link().State();
    EXPECT_EQ(state.mode, LinkMode::Polling);
    EXPECT_FALSE(state.identified);
}

TEST_F(LoaderPortTest, UnavailablePortStopsTheLink) {
    ASSERT_TRUE(ConnectAfterPowerOn());
    // A failed connect gives up the working line as well, and leaves the link Idle, not Polling.
    EXPECT_FALSE(port.Connect(std::string("/nonexistent/tty")));
    EXPECT_EQ(port.Link().State().mode, LinkMode::Idle);
    EXPECT_FALSE(port.Line().IsOpen());
}

}  // namespace
}  // namespace linkset
