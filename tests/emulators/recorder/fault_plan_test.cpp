/*
 * Tests the queue of faults a recorder is told to commit and the damage Spoil does to an encoded
 * reply. FaultPlan is asked with explicit times, so nothing waits. The spoiled bytes go through a
 * decoder for the reply direction, and the resulting frame statuses are judged, once for each
 * framing.
 */
#include "emulators/recorder/fault_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "tesmar/link/modbus_pdu.h"

namespace emu {
namespace {

using std::chrono::milliseconds;
using Time = std::chrono::steady_clock::time_point;

TEST(FaultPlan, SpendsCountedFaultsInOrderAndTimedOnesUntilTheyExpire) {
    FaultPlan plan;
    const Time t0{};
    plan.Add({.kind = FaultKind::Busy, .requests = 2});
    // A fault with an end time is not used up by requests: it is served at 0 ms and 499 ms and is
    // gone at exactly 500 ms, when the next in the queue takes over.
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
    // Without a requests count a fault serves one request, so the exception is already spent.
    EXPECT_FALSE(plan.Next(t0 + milliseconds(500)));
    EXPECT_EQ(plan.Describe(t0), "none");
}

class SpoilTest : public ::testing::TestWithParam<tesmar::FramingKind> {
protected:
    // What a client's framing makes of the spoiled reply.
    std::vector<tesmar::FrameStatus> Received(const Fault& fault) {
        const auto framing = tesmar::MakeFraming(GetParam(), tesmar::PduDirection::Reply);
        // The decoder is given the address and function of the reply it should expect; both must
        // match the reply encoded below.
        framing->Await(1, 0x03);
        const auto pdu = tesmar::EncodeReply(tesmar::RegistersReply{0x03, {1, 2, 3}});
        std::vector<tesmar::FrameStatus> statuses;
        for (const auto& event :
             framing->Push(Spoil(fault, framing->Encode({1, pdu}), GetParam()))) {
            statuses.push_back(event.status);
        }
        return statuses;
    }
};

using ::testing::Contains;
using ::testing::Not;

TEST_P(SpoilTest, BadChecksumArrivesAsAChecksumError) {
    const auto statuses = Received({.kind = FaultKind::BadChecksum});
    EXPECT_THAT(statuses, Contains(tesmar::FrameStatus::ChecksumError));
    // Checked as well as the error, since a decoder could report the error and still deliver the
    // frame.
    EXPECT_THAT(statuses, Not(Contains(tesmar::FrameStatus::Complete)));
}

TEST_P(SpoilTest, DroppedBytesNeverCompleteTheFrame) {
    // Passes too when no event comes out at all; only a completed frame is ruled out.
    for (int bytes : {1, 3}) {
        EXPECT_THAT(Received({.kind = FaultKind::DropBytes, .bytes = bytes}),
                    Not(Contains(tesmar::FrameStatus::Complete)))
            << bytes;
    }
}

TEST_P(SpoilTest, OtherFaultsLeaveTheFrameWhole) {
    EXPECT_EQ(Received({.kind = FaultKind::ForeignAddress}),
              std::vector{tesmar::FrameStatus::Complete});
}

TEST_P(SpoilTest, NoiseComesBeforeAWholeReply) {
    const auto statuses = Received({.kind = FaultKind::Noise});
    // back() on an empty vector is undefined, so the test has to stop here first.
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), tesmar::FrameStatus::Complete);
    // Noise may produce events of its own, but none of them may count as a frame.
    EXPECT_EQ(std::ranges::count(statuses, tesmar::FrameStatus::Complete), 1);
}

INSTANTIATE_TEST_SUITE_P(Framings, SpoilTest,
                         ::testing::Values(tesmar::FramingKind::Ascii, tesmar::FramingKind::Rtu));

}  // namespace
}  // namespace emu
