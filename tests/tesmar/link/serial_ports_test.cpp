/*
 * Checks how SerialPortNames builds its list from device names and a colon-separated string of
 * extra paths. The names come from an injected lister, so no result depends on the machine's real
 * devices.
 */
#include "tesmar/link/serial_ports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tesmar {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

DeviceLister Devices(std::vector<std::string> names) {
    return [names] { return names; };
}

TEST(SerialPortNames, ComPortsThenAdaptersByNumberThenExtraPaths) {
    // The ttyS number is shifted by one, so ttyS8 gives COM9, while ttyS9 gives nothing. Adapters
    // need a number and sort by it, 2 before 10.
    const auto ports = SerialPortNames(Devices({"ttyUSB10", "null", "ttyS8", "ttyACM0", "ttyS0",
                                                "ttyUSB2", "ttyS9", "ttyS2", "ttyUSB", "ttyUSBx"}),
                                       "/tmp/line:/tmp/other");
    EXPECT_THAT(ports, ElementsAre("COM1", "COM3", "COM9", "/dev/ttyUSB2", "/dev/ttyUSB10",
                                   "/dev/ttyACM0", "/tmp/line", "/tmp/other"));
}

TEST(SerialPortNames, NothingFoundLeavesTheListEmpty) {
    EXPECT_THAT(SerialPortNames(Devices({"null", "tty0"}), ""), IsEmpty());
}

TEST(SerialPortNames, ExtraPathsSkipEmptyEntriesAndRepeats) {
    EXPECT_THAT(SerialPortNames(Devices({"ttyUSB0"}), ":/tmp/line::/dev/ttyUSB0:/tmp/line:"),
                ElementsAre("/dev/ttyUSB0", "/tmp/line"));
}

}  // namespace
}  // namespace tesmar
