/*
 * Checks the list of ports offered to the user and the reading of a port given as text. The list
 * is built from a temporary folder of plain files standing in for devices, so the result does not
 * depend on the machine's hardware. The text cases are a table of input, expected name and
 * expected path.
 */
#include "linkset/serial/port_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace linkset {
namespace {

std::vector<std::string> Names(const std::vector<PortEntry>& ports) {
    std::vector<std::string> names;
    for (const auto& port : ports) {
        names.push_back(port.name);
    }
    return names;
}

TEST(PortNamesTest, ComPortsComeFirstThenAdaptersThenNamedLines) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / "linkset-dev";
    // Clears what an interrupted earlier run may have left, which would add entries to the list.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Created out of order to show the sorting; ttyS0 and null must not be listed from the folder.
    for (const char* name : {"ttyUSB1", "ttyACM0", "ttyUSB0", "ttyS0", "null"}) {
        std::ofstream(folder / name).put('x');
    }
    // The empty item between the two colons must add no entry.
    const auto ports = ListPorts(folder.string(), "/tmp/loader-line::/dev/pts/7");
    const std::string dir = folder.string() + "/";
    EXPECT_EQ(Names(ports),
              (std::vector<std::string>{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
                                        "COM8", dir + "ttyACM0", dir + "ttyUSB0", dir + "ttyUSB1",
                                        "/tmp/loader-line", "/dev/pts/7"}));
    // COM numbers start at 1 and ttyS numbers at 0, so COM8 is /dev/ttyS7.
    EXPECT_EQ(ports[0].devicePath, "/dev/ttyS0");
    EXPECT_EQ(ports[7].devicePath, "/dev/ttyS7");
    EXPECT_EQ(ports[8].devicePath, dir + "ttyACM0");
    std::filesystem::remove_all(folder);

    EXPECT_EQ(ListPorts("/nonexistent", "").size(), 8u) << "a missing folder adds nothing";
}

TEST(PortNamesTest, CommandLineNamesAComPortOrADevice) {
    struct Case {
        const char* text;
        const char* name;
        const char* devicePath;
    };
    // Only whole numbers from 1 to 255 are translated; other text becomes both name and path
    // unchanged.
    const Case cases[] = {
        {"COM1", "COM1", "/dev/ttyS0"},
        {"COM12", "COM12", "/dev/ttyS11"},
        {"COM255", "COM255", "/dev/ttyS254"},
        {"COM0", "COM0", "COM0"},
        {"COM256", "COM256", "COM256"},
        {"COM3x", "COM3x", "COM3x"},
        {"/dev/pts/4", "/dev/pts/4", "/dev/pts/4"},
    };
    for (const auto& c : cases) {
        const auto port = PortFromText(c.text);
        EXPECT_EQ(port.name, c.name) << c.text;
        EXPECT_EQ(port.devicePath, c.devicePath) << c.text;
    }
}

}  // namespace
}  // namespace linkset
