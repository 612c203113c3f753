// Connecting to the recorder emulator over a pseudo-terminal through the wizard's Modbus client,
// as the connection page does on Next.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "tesmar/clock/clock.h"
#include "tesmar/core/wizard_navigation.h"
#include "tesmar/link/modbus_client.h"
#include "tesmar/recorder/recorder_connection.h"
#include "tests/e2e/real_time_driver.h"
#include "tests/e2e/recorder_emulator_process.h"
#include "tests/support/fake_seams.h"

namespace emu::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test starts an emulator process of a chosen model, runs the connection procedure against
// its line in real time, and then checks what the procedure left in the record and the prompts.
// Start has to come before Connect, which takes the port name from the emulator that Start
// creates. Connect builds a fresh procedure on each call, while the client, session and record
// live as long as the fixture, so a second call meets the state left by the first.
class RecorderConnectionOverLineTest : public ::testing::Test {
protected:
    void Start(const std::string& model) {
        emulator = std::make_unique<EmulatorProcess>(std::vector<std::string>{
            "--address", "7", "--serial", "70000", "--model", model, "--framing", "ascii"});
        ASSERT_TRUE(emulator->Started());
    }

    // Pass: connected; Stay: the operator has been told why not.
    tesmar::NextVerdict Connect() {
        tesmar::RecorderConnection connection({"115200", emulator->Line(), "7"},
                                              {session, record, signalStates});
        return tesmar::testing::RunInRealTime(connection).Succeeded() ? tesmar::NextVerdict::Pass
                                                                      : tesmar::NextVerdict::Stay;
    }

    tesmar::SystemClock clock;
    std::ostringstream trace;
    tesmar::ModbusClient client{clock, trace};
    tesmar::testing::ScriptedPrompts prompts;
    tesmar::VerificationRecord record;
    tesmar::SignalStateTable signalStates;
    tesmar::RecorderSession session{client, prompts, record};
    std::unique_ptr<EmulatorProcess> emulator;
};

TEST_F(RecorderConnectionOverLineTest, IdentifiesTheRecorderAndReadsItsSerialNumberOnce) {
    Start("2");
    ASSERT_EQ(Connect(), tesmar::NextVerdict::Pass) << ::testing::PrintToString(prompts.Texts());
    // 70000 is 1 * 65536 + 4464, so a number cut to one 16-bit word would show up here as 4464.
    EXPECT_EQ(record.serialNumber, 70000);
    EXPECT_EQ(record.modbusAddress, 7);
    EXPECT_TRUE(record.portOpen);

    // Set by hand, as no login runs in this test; the second Connect must leave the flag alone.
    record.loggedIn = true;
    EXPECT_EQ(Connect(), tesmar::NextVerdict::Pass);
    EXPECT_TRUE(record.loggedIn) << "the same recorder keeps its login";
    EXPECT_THAT(prompts.shown, IsEmpty());
}

TEST_F(RecorderConnectionOverLineTest, RefusesTheEarlierModel) {
    Start("1");
    EXPECT_EQ(Connect(), tesmar::NextVerdict::Stay);
    EXPECT_THAT(prompts.Texts(), ElementsAre(tesmar::kTextUnknownDevice));
    // The emulator was started with serial number 70000, and a refused device must not leave it in
    // the record.
    EXPECT_EQ(record.serialNumber, -1);
}

}  // namespace
}  // namespace emu::testing
