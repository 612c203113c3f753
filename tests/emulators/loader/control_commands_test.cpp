/*
 * Runs a table of text commands in order against one LoaderLine, checks how each reply begins,
 * then reads the cell, block count and version back to show that the refused commands left the
 * accepted values in place.
 */
#include "emulators/loader/control_commands.h"

#include <gtest/gtest.h>

namespace emu {
namespace {

TEST(ControlCommandsTest, ChangesTheLoaderOrExplainsItself) {
    LoaderLine line({}, std::chrono::microseconds(0));
    struct Case {
        const char* command;
        const char* reply;
    };
    const Case cases[] = {
        {"cell 1022 6", "cell 1022 = 6"},
        {"cell 1022", "cell 1022 = 6"},
        {"cell 1022 300", "a cell holds 0..255"},
        {"version 1320", "version 1320"},
        {"blocks 12", "blocks 12"},
        {"checksum", "no last block written"},
        {"drop 2", "drop 2 answers"},
        {"on", "switched on"},
        {"fly", "commands:"},
        {"drop", "commands:"},
        {"version 12", "commands:"},
    };
    for (const auto& c : cases) {
        // rfind from position 0 matches only at the start, so a reply may go on after the expected
        // text.
        EXPECT_EQ(ExecuteControlCommand(line, c.command).rfind(c.reply, 0), 0u) << c.command;
    }
    EXPECT_EQ(line.Cell(1022), 6);
    EXPECT_EQ(line.Identity().blockCount, 12);
    EXPECT_EQ(line.Identity().version[2], '2');
}

}  // namespace
}  // namespace emu
