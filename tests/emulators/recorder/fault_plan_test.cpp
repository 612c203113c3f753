#include "emulators/recorder/fault_plan.h"

#include <gtest/gtest.h>

#include "tesmar/link/modbus_pdu.h"

namespace emu {
namespace {

using std::chrono::milliseconds;
using Time = std::chrono::steady_clock::time_point;

TEST(FaultPlan, SpendsCountedFaultsInOrderAndTimedOnesUntilTheyExpire) {
    FaultPlan plan;
    const Time t0{};
    plan.Add({.kind = FaultKind::Busy, .requests = 2});
    plan.Add({.kind = FaultKind::Silence, .until = t0 + milliseconds(500)});
    plan.Add({.kind = FaultKind::Exception, .exception = 4});

    EXPECT_EQ(plan.Next(t0)->kind, FaultKind::Busy);
    EXPECT_EQ(plan.Next(t0)->kind, FaultKind::Busy);
    EXPECT_EQ(plan.Next(t0)->kind, FaultKind::Silence);
    EXPECT_EQ(plan.Next(t0 + milliseconds(499))->kind, FaultKind::Silence);
    const auto last = plan.Next(t0 + milliseconds(500));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->kind, FaultKind::Exception);
    EXPECT_EQ(last->exception, 4);
    EXPECT_FALSE(plan.Next(t0 + milliseconds(500)));
    EXPECT_EQ(plan.Describe(t0), "none");
}

class SpoilTest : public ::testing::TestWithParam<tesmar::FramingKind> {
protected:
    // What a client's framing makes of the spoiled reply.
    std::optional<tesmar::FrameStatus> Received(const Fault& fault) {
        const auto framing = tesmar::MakeFraming(GetParam(), tesmar::PduDirection::Reply);
        const auto pdu = tesmar::EncodeReply(tesmar::RegistersReply{0x03, {1, 2, 3}});
        std::optional<tesmar::FrameStatus> status;
        for (std::uint8_t b : Spoil(fault, framing->Encode({1, pdu}), GetParam())) {
            if (const auto event = framing->Push(b)) {
                status = event->status;
            }
        }
        return status;
    }
};

TEST_P(SpoilTest, BadChecksumArrivesAsAChecksumError) {
    EXPECT_EQ(Received({.kind = FaultKind::BadChecksum}), tesmar::FrameStatus::ChecksumError);
}

TEST_P(SpoilTest, DroppedBytesNeverCompleteTheFrame) {
    for (int bytes : {1, 3}) {
        EXPECT_FALSE(Received({.kind = FaultKind::DropBytes, .bytes = bytes})) << bytes;
    }
}

TEST_P(SpoilTest, OtherFaultsLeaveTheFrameWhole) {
    EXPECT_EQ(Received({.kind = FaultKind::ForeignAddress}), tesmar::FrameStatus::Complete);
}

INSTANTIATE_TEST_SUITE_P(Framings, SpoilTest,
                         ::testing::Values(tesmar::FramingKind::Ascii, tesmar::FramingKind::Rtu));

}  // namespace
}  // namespace emu
