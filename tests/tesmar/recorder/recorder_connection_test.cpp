/*
 * Checks the step that opens the port, identifies the recorder and, if it is not the one already
 * in the record, resets the record and reads the serial number from the registers. The order
 * decides what a failure leaves behind: a refusal before the reset keeps the earlier results, one
 * after it finds them gone. Results live both in the record and in the signal state table, and the
 * two must be kept or reset together.
 */
#include "tesmar/recorder/recorder_connection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tesmar/core/wizard_navigation.h"
#include "tests/support/recorder_bench.h"

namespace tesmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The record and the state table last through a test while each attempt builds a new connection,
// so whatever one attempt knows of the one before comes from them.
class RecorderConnectionTest : public ::testing::Test, public testing::RecorderBench {
protected:
    // No address before the connection page is left.
    RecorderConnectionTest() : RecorderBench(-1) {
        // The high word comes first: 1 * 65536 + 2345 = 67881.
        recorder.registers[kRegSerialNumber] = 1;  // serial number 65536 + 2345
        recorder.registers[kRegSerialNumber + 1] = 2345;
    }

    // Pass: connected; Stay: the operator has been told why not.
    NextVerdict Connect(const ConnectionSettings& settings = {"115200", "COM1", "17"}) {
        // The settings are given as speed, port and address, while the port is opened with the
        // port name first.
        RecorderConnection connection(settings, {Session(), record, states});
        return testing::RunAtOnce(connection) ? NextVerdict::Pass : NextVerdict::Stay;
    }

    // A record holding results of the recorder connected before.
    void MeasureSomething() {
        // Leaves a login, a sample, a shown page and a passed signal, so a test can tell which of
        // them a connection clears. It must come after the first successful connection where that
        // one counts as new, or the reset would wipe it all.
        LogIn();
        record.frequency[0].AddSample(50.01);
        states.SetShown(SignalPage::Triangle);
        states.SetState(0, SignalState::Passed);
    }

    // Signal 0 still counts as measured; every other signal was left untested.
    bool SignalStatesKept() const {
        return states.ItemState(SignalPage::Triangle, 0) == SignalState::Passed;
    }

    SignalStateTable states;
};

TEST_F(RecorderConnectionTest, NewRecorderResetsTheRecordAndReadsItsSerialNumber) {
    MeasureSomething();
    EXPECT_EQ(Connect(), NextVerdict::Pass);
    EXPECT_THAT(recorder.openedWith, ElementsAre("COM1,115200,E,7,2"));
    EXPECT_THAT(CallTrail(), ElementsAre("identify 0", "read 0"));
    EXPECT_THAT(recorder.calls[1].values, ElementsAre(1, 2345));
    EXPECT_EQ(record.serialNumber, 65536 + 2345);
    EXPECT_EQ(record.modbusAddress, 17);
    EXPECT_TRUE(record.portOpen);
    EXPECT_FALSE(record.loggedIn);
    EXPECT_EQ(record.frequency[0].count, 0);
    EXPECT_FALSE(SignalStatesKept());
    EXPECT_TRUE(states.PageShown(SignalPage::Triangle)) << "a page once shown stays shown";
    EXPECT_THAT(prompts.shown, IsEmpty());
    EXPECT_FALSE(prompts.waitCursor) << "the wait cursor ends with the step";
}

TEST_F(RecorderConnectionTest, SameRecorderAgainKeepsResultsAndLoginAndReadsNothing) {
    // The identification reply must carry the number that the first connection reads from the
    // registers and stores; the second connection compares the two and finds the same recorder.
    recorder.identification[kIdentSerialNumberIndex] = 65536 + 2345;
    ASSERT_EQ(Connect(), NextVerdict::Pass);
    MeasureSomething();
    recorder.calls.clear();

    EXPECT_EQ(Connect(), NextVerdict::Pass);
    // The port is opened again even for the same recorder; only the reset and the register read
    // are left out.
    EXPECT_EQ(recorder.openedWith.size(), 2u);
    EXPECT_THAT(CallTrail(), ElementsAre("identify 0"));
    EXPECT_TRUE(record.loggedIn);
    EXPECT_EQ(record.frequency[0].count, 1);
    EXPECT_TRUE(SignalStatesKept());
}

TEST_F(RecorderConnectionTest, ExchangedRecorderStartsTheRecordAfresh) {
    recorder.identification[kIdentSerialNumberIndex] = 65536 + 2345;
    ASSERT_EQ(Connect(), NextVerdict::Pass);
    MeasureSomething();

    // The new number is needed in both places: the one in the identification shows that the
    // recorder was exchanged, the one in the registers is what the record stores.
    recorder.identification[kIdentSerialNumberIndex] = 777;
    recorder.registers[kRegSerialNumber] = 0;
    recorder.registers[kRegSerialNumber + 1] = 777;
    EXPECT_EQ(Connect(), NextVerdict::Pass);
    EXPECT_EQ(record.serialNumber, 777);
    EXPECT_FALSE(record.loggedIn);
    EXPECT_EQ(record.frequency[0].count, 0);
    EXPECT_FALSE(SignalStatesKept());
}

TEST_F(RecorderConnectionTest, PortThatCannotBeOpenedStaysWithOneWarning) {
    recorder.portOpen = false;
    MeasureSomething();
    EXPECT_EQ(Connect({"9600", "", "1"}), NextVerdict::Stay);
    EXPECT_THAT(recorder.openedWith, ElementsAre(",9600,E,7,2"));
    ASSERT_THAT(prompts.Texts(), ElementsAre(kTextPortBusy));
    EXPECT_EQ(prompts.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(prompts.shown[0].caption, "Поверка");
    // Without a port nothing is sent, so there is no sign of another recorder and the login stays.
    EXPECT_THAT(CallTrail(), IsEmpty());
    EXPECT_FALSE(record.portOpen);
    EXPECT_TRUE(record.loggedIn);
}

TEST_F(RecorderConnectionTest, RefusalsAfterTheOpenStayWithTheirTextAndKeepTheRecord) {
    const struct {
        const char* name;
        LinkError identifyFailure;
        Identification identification;
        const char* text;
    } cases[] = {
        {"no answer", testing::Timeout(), {}, "Таймаут приема пакета"},
        {"ВМ7.13", {}, {kRecorderFamily, 1, 0, 0, 1, 0, 42}, kTextUnknownDevice},
        {"another family", {}, {207, 2, 0, 0, 1, 0, 42}, kTextUnknownDevice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own recorder, prompts and record instead of the fixture's, so nothing
        // carries over from case to case.
        testing::RecorderModel other;
        other.failures[testing::RecorderModel::kIdentify] = {c.identifyFailure};
        other.identification = c.identification;
        testing::ScriptedPrompts shown;
        VerificationRecord kept;
        kept.serialNumber = 5;
        kept.loggedIn = true;
        SignalStateTable keptStates;
        keptStates.SetState(0, SignalState::Failed);
        RecorderSession session(other, shown, kept);
        RecorderConnection connection({}, {session, kept, keptStates});
        EXPECT_FALSE(testing::RunAtOnce(connection));
        EXPECT_EQ(keptStates.ItemState(SignalPage::Triangle, 0), SignalState::Failed);
        ASSERT_THAT(shown.Texts(), ElementsAre(c.text));
        EXPECT_EQ(shown.shown[0].icon, MessageIcon::Warning);
        EXPECT_TRUE(kept.portOpen) << "the port stays counted as opened";
        // The reset comes only after the recorder has been recognised, so a silent or unknown
        // device costs no results.
        EXPECT_EQ(kept.serialNumber, 5);
        EXPECT_TRUE(kept.loggedIn);
        EXPECT_EQ(kept.modbusAddress, 255);
    }
}

TEST_F(RecorderConnectionTest, SerialNumberReadFailureStaysWithTheRecordAlreadyReset) {
    MeasureSomething();
    // Fails one read only; the second attempt below finds the queue empty and gets its answer.
    recorder.failures[testing::RecorderModel::kRead] = {testing::ExceptionReply(2)};
    EXPECT_EQ(Connect(), NextVerdict::Stay);
    EXPECT_THAT(prompts.Texts(), ElementsAre("Modbus: Exeption 2"));
    // The reset has already put -1 here. Because that does not match the recorder's number, the
    // next attempt treats it as new and reads the registers instead of skipping them.
    EXPECT_EQ(record.serialNumber, -1);
    EXPECT_FALSE(record.loggedIn);
    EXPECT_FALSE(SignalStatesKept());

    // Next again: the same recorder is still new, so it is read this time.
    EXPECT_EQ(Connect(), NextVerdict::Pass);
    EXPECT_EQ(record.serialNumber, 65536 + 2345);
}

TEST_F(RecorderConnectionTest, HighSerialWordWrapsIntoTheSignedNumber) {
    // 0xFFFF * 65536 + 0xFFFE is 0xFFFFFFFE, which as a signed 32-bit number is -2.
    recorder.registers[kRegSerialNumber] = 0xFFFF;
    recorder.registers[kRegSerialNumber + 1] = 0xFFFE;
    EXPECT_EQ(Connect(), NextVerdict::Pass);
    EXPECT_EQ(record.serialNumber, -2);
}

TEST_F(RecorderConnectionTest, SimulatorGoesOnWithoutAnyCall) {
    // The simulator passes before the port is touched, so the settings are not tried and the port
    // does not count as open.
    record.simulator = true;
    EXPECT_EQ(Connect(), NextVerdict::Pass);
    EXPECT_THAT(recorder.openedWith, IsEmpty());
    EXPECT_THAT(recorder.calls, IsEmpty());
    EXPECT_FALSE(record.portOpen);
}

}  // namespace
}  // namespace tesmar
