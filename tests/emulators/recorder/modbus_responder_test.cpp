/*
 * Sends encoded Modbus requests to a ModbusResponder at address 9 and decodes the bytes it
 * returns. The responder passes requests to the bench's recorder unless the bench's fault plan
 * steps in first. Each test runs with both framings.
 */
#include "emulators/recorder/modbus_responder.h"

#include <gtest/gtest.h>

#include "tests/support/fake_seams.h"

namespace emu {
namespace {

class ModbusResponderTest : public ::testing::TestWithParam<tesmar::FramingKind> {
protected:
    // The login request below writes both words of this password, so the two have to change
    // together.
    static RecorderSettings Settings() {
        RecorderSettings s;
        s.password = 0;
        return s;
    }

    // Sends one request to `address` and decodes whatever comes back.
    std::optional<tesmar::ModbusReply> Ask(std::uint8_t address, const tesmar::ModbusRequest& r) {
        // Requests and replies are laid out differently, so each direction gets its own framing
        // object.
        const auto request = tesmar::MakeFraming(GetParam(), tesmar::PduDirection::Request);
        const auto bytes = responder.Receive(request->Encode({address, tesmar::EncodeRequest(r)}));
        const auto reply = tesmar::MakeFraming(GetParam(), tesmar::PduDirection::Reply);
        for (const auto& event : reply->Push(bytes)) {
            EXPECT_EQ(event.status, tesmar::FrameStatus::Complete);
            EXPECT_EQ(event.frame.address, 9);
            return tesmar::DecodeReply(event.frame.pdu).value;
        }
        // Reached when the bytes held no frame, which is how the tests recognise silence.
        return std::nullopt;
    }

    // Declaration order matters: the bench is built on the clock and the responder on the bench.
    tesmar::testing::FakeClock clock;
    Bench bench{Settings(), clock, 1};
    ModbusResponder responder{bench, GetParam(), 9};
};

TEST_P(ModbusResponderTest, AnswersItsOwnAddressOnly) {
    const tesmar::ReadRegistersRequest read{tesmar::kFunctionReadHoldingRegisters,
                                            tesmar::kRegOperatingMode, 1};
    EXPECT_FALSE(Ask(8, read));
    const auto reply = Ask(9, read);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, tesmar::ModbusReply(tesmar::RegistersReply{0x03, {0}}));
    // The log line gives the first register, the count and the outcome; 518 is the operating mode
    // register.
    EXPECT_EQ(bench.lastRequest, "read 518 x1 -> ok");
}

TEST_P(ModbusResponderTest, FaultedRequestIsNotCarriedOut) {
    const tesmar::ReadWriteRegistersRequest login{
        tesmar::kRegPassword, 2, tesmar::kRegPassword, {0, 0}};
    // Without a login the recorder would refuse the mode write anyway, and an unchanged mode would
    // prove nothing about the fault.
    ASSERT_TRUE(Ask(9, login));
    bench.faults.Add({.kind = FaultKind::Busy});
    const tesmar::ReadWriteRegistersRequest step{
        tesmar::kRegOperatingMode, 1, tesmar::kRegOperatingMode, {1}};
    // 0x17 is the function for reading and writing registers in one request, and 6 is Modbus's
    // busy code.
    EXPECT_EQ(Ask(9, step), tesmar::ModbusReply(tesmar::ExceptionReply{0x17, 6}));
    EXPECT_EQ(bench.recorder.Status().mode, 0);

    // The busy fault was spent on the request above, so this one is next in line.
    bench.faults.Add({.kind = FaultKind::Silence});
    EXPECT_FALSE(Ask(9, step));
    EXPECT_EQ(bench.recorder.Status().mode, 0);
    EXPECT_EQ(bench.lastRequest, "write 518 x1 -> no reply (fault)");
}

TEST_P(ModbusResponderTest, QuietLineDropsAPartialFrame) {
    const auto framing = tesmar::MakeFraming(GetParam(), tesmar::PduDirection::Request);
    const auto frame = framing->Encode(
        {9, tesmar::EncodeRequest(tesmar::ReadRegistersRequest{
                tesmar::kFunctionReadHoldingRegisters, tesmar::kRegOperatingMode, 1})});
    // Three bytes are held back, so the frame stays incomplete and gets no answer.
    EXPECT_TRUE(responder.Receive(std::span(frame).first(frame.size() - 3)).empty());
    // Discards the partial frame; otherwise its bytes would stand in front of the next request.
    responder.LineIdle();
    EXPECT_TRUE(Ask(9, tesmar::ReadRegistersRequest{tesmar::kFunctionReadHoldingRegisters,
                                                    tesmar::kRegOperatingMode, 1}));
}

INSTANTIATE_TEST_SUITE_P(Framings, ModbusResponderTest,
                         ::testing::Values(tesmar::FramingKind::Ascii, tesmar::FramingKind::Rtu));

}  // namespace
}  // namespace emu
