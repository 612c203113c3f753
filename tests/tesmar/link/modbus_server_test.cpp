/*
 * Checks that attaching a server with the debug flag sets trace level 3, and that without the flag
 * the level is 0.
 */
#include "tesmar/link/modbus_server.h"

#include <gtest/gtest.h>

#include "tests/support/recorder_model.h"

namespace tesmar {
namespace {

TEST(AttachServer, TracesEveryFrameOnlyWithTheDebugFlag) {
    testing::RecorderModel quiet;
    AttachServer(quiet, false);
    EXPECT_EQ(quiet.trace, 0);

    testing::RecorderModel debug;
    AttachServer(debug, true);
    EXPECT_EQ(debug.trace, 3);
}

}  // namespace
}  // namespace tesmar
