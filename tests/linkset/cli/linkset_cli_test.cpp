/*
 * Starts the command line program as a child process and checks its exit status, its printed text
 * and the cells left in the emulated device. The fixture owns an emulated line with known cells; a
 * test switches it on, runs the program on its device path and waits for the exit before looking
 * at the cells. The statuses seen here are 0 for success, 1 for a differing read-back, 2 for bad
 * input or an unavailable port, 3 for another model and 4 for a timeout. The last test uses the
 * separate emulator program instead, steered by text commands through a pipe.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "emulators/loader/loader_line.h"
#include "linkset/flow/settings_cells.h"
#include "tests/linkset/support/child_process.h"

namespace linkset {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;

// The program path goes first, as argv[0]. The vector is taken by value, so the insertion does not
// touch the caller's list.
std::vector<std::string> Cli(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), LINKSET_CLI_PATH);
    return arguments;
}

// linkset-cli as a whole program against the loader emulator on a pseudo-terminal.
class LinksetCliTest : public ::testing::Test {
protected:
    // These are the values the tests expect where nothing was written: 5 is printed as 19200, 1 as
    // even parity and 7 as 007.
    void SetUp() override {
        line.SetCell(kSpeedCell, 5);
        line.SetCell(kFrameModeCell, 1);
        line.SetCell(kModbusAddressCell, 7);
    }
    // The port and time limit go in front, so an empty list is allowed and gives a run that only
    // reads.
    std::vector<std::string> OnLine(std::vector<std::string> more) {
        more.insert(more.begin(), {"--port", line.DevicePath(), "--timeout", "20"});
        return Cli(more);
    }

    emu::LoaderLine line{emu::LoaderIdentity{}, 30us};
};

TEST_F(LinksetCliTest, WaitsForThePowerCycleThenPrintsTheSettings) {
    ChildProcess cli(OnLine({}));
    // The line is switched on only after the prompt has appeared, which proves that the program
    // waits for the device. The assertion ends the test early if the prompt never comes.
    ASSERT_TRUE(cli.WaitForOutput("Выключите и снова включите ВМ7.14")) << cli.Output();
    line.SwitchOn();
    EXPECT_EQ(cli.Wait(), 0) << cli.Output();
    // The three lines are searched for as one string, so their order and the padding of the
    // address to three digits are checked too.
    EXPECT_NE(cli.Output().find("Скорость : 19200\n"
                                "Режим : проверка чет\n"
                                "ModBus адрес : 007\n"),
              std::string::npos)
        << cli.Output();
}

TEST_F(LinksetCliTest, WritesTheGivenValuesAndChecksThemByReadingBack) {
    line.SwitchOn();
    ChildProcess cli(OnLine({"--speed", "115200", "--address", "42"}));
    EXPECT_EQ(cli.Wait(), 0) << cli.Output();
    EXPECT_NE(cli.Output().find("Данные записаны"), std::string::npos) << cli.Output();
    EXPECT_NE(cli.Output().find("Скорость : 115200\nРежим : проверка чет\nModBus адрес : 042"),
              std::string::npos)
        << cli.Output();
    // The cell holds an index, not the speed itself: 115200 is stored as 10.
    EXPECT_EQ(line.Cell(kSpeedCell), 10);
    EXPECT_EQ(line.Cell(kFrameModeCell), 1) << "a value not given is written back unchanged";
    EXPECT_EQ(line.Cell(kModbusAddressCell), 42);
}

TEST_F(LinksetCliTest, FailsWhenTheReadBackDiffers) {
    line.SwitchOn();
    // The cell keeps its 1, so reading back gives 1 where 3 was asked for, and the program must
    // exit with 1.
    line.SetWriteProtected(true);
    ChildProcess cli(OnLine({"--mode", "3"}));
    EXPECT_EQ(cli.Wait(), 1) << cli.Output();
    EXPECT_EQ(line.Cell(kFrameModeCell), 1);
}

TEST_F(LinksetCliTest, RefusesBadInputBeforeTouchingTheLine) {
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    // Zero is refused by value, so 000 fails like 0. 256 is the first address above the limit, and
    // 70000, too large even for 16 bits, gets the same message.
    const Case cases[] = {
        {{"--address", "0"}, "Адрес не может быть 0"},
        {{"--address", "000"}, "Адрес не может быть 0"},
        {{"--address", "256"}, "Max адрес = 255"},
        {{"--address", "70000"}, "Max адрес = 255"},
        {{"--address", "x1"}, "decimal"},
        {{"--speed", "12345"}, "unknown speed"},
        {{"--mode", "4"}, "0 ... 3"},
        {{"--colour", "red"}, "unknown option"},
    };
    // The device is ready to answer, so the zero byte count below comes from the program's
    // restraint and not from a dead line.
    line.SwitchOn();
    for (const auto& c : cases) {
        ChildProcess cli(OnLine(c.arguments));
        EXPECT_EQ(cli.Wait(), 2) << c.arguments[0];
        EXPECT_NE(cli.Output().find(c.says), std::string::npos) << cli.Output();
    }
    // Checked once after the loop, so the count covers every case together.
    EXPECT_EQ(line.BytesReceived(), 0u);

    ChildProcess noPort(Cli({}));
    EXPECT_EQ(noPort.Wait(), 2);
    EXPECT_NE(noPort.Output().find("usage"), std::string::npos);
}

TEST_F(LinksetCliTest, ReportsAnUnavailablePortAndAnotherModel) {
    ChildProcess missing(Cli({"--port", "/nonexistent/tty"}));
    EXPECT_EQ(missing.Wait(), 2);
    EXPECT_NE(missing.Output().find("Порт  /nonexistent/tty  недоступен"), std::string::npos)
        << missing.Output();

    // The identity is changed before switching on, so the program meets it when it connects. The
    // address cell must still hold 7 afterwards: the model is checked before anything is written.
    line.SetIdentity({{'2', '4', '0', '0'}, 504});
    line.SwitchOn();
    ChildProcess other(OnLine({"--address", "9"}));
    EXPECT_EQ(other.Wait(), 3) << other.Output();
    EXPECT_NE(other.Output().find("Подключенный прибор не ВМ7.14"), std::string::npos);
    EXPECT_EQ(line.Cell(kModbusAddressCell), 7);
}

TEST_F(LinksetCliTest, GivesUpOnASilentLineAfterItsTimeLimit) {
    // The line is never switched on. Cli is called directly because OnLine would put in its own
    // limit of 20.
    ChildProcess cli(Cli({"--port", line.DevicePath(), "--timeout", "0.3"}));
    EXPECT_EQ(cli.Wait(), 4) << cli.Output();
    EXPECT_NE(cli.Output().find("no answer"), std::string::npos);
}

TEST(LoaderEmulatorProgramTest, ServesTheCliThroughItsLinkAndTakesCommands) {
    // The process id keeps test runs in the same directory from sharing a link name.
    const std::string link = ::testing::TempDir() + "loader-line-" + std::to_string(getpid());
    int toEmulator[2];
    ASSERT_EQ(pipe(toEmulator), 0);
    // The emulator takes its commands from the read end of the pipe. The parent then closes its
    // own copy of that end and keeps the write end.
    ChildProcess emulator({LOADER_EMULATOR_PATH, "--link", link, "--byte-time-us", "30"},
                          toEmulator[0]);
    ::close(toEmulator[0]);
    // The link must exist before the program below tries to open it.
    ASSERT_TRUE(emulator.WaitForOutput("linked as " + link)) << emulator.Output();
    // A failed assertion inside the lambda leaves only the lambda; the failure is recorded but the
    // test goes on.
    const auto command = [&](const std::string& text) {
        ASSERT_EQ(::write(toEmulator[1], text.data(), text.size()), ssize_t(text.size()));
    };
    // One write carries two commands separated by a newline. Cell 1018 is the address cell, so the
    // device starts with address 33.
    command("cell 1018 33\non\n");
    ASSERT_TRUE(emulator.WaitForOutput("switched on"));

    ChildProcess cli(Cli({"--port", link, "--address", "34", "--timeout", "20"}));
    EXPECT_EQ(cli.Wait(), 0) << cli.Output();
    // 033 is the value found before the write; the emulator's own report of 34 below shows that
    // the write arrived.
    EXPECT_NE(cli.Output().find("ModBus адрес : 033"), std::string::npos);
    command("cell 1018\nquit\n");
    // Waiting for the exit comes first, so that the output is complete and the link has been dealt
    // with before both are checked.
    EXPECT_EQ(emulator.Wait(), 0);
    EXPECT_NE(emulator.Output().find("cell 1018 = 34"), std::string::npos) << emulator.Output();
    ::close(toEmulator[1]);
    EXPECT_FALSE(std::filesystem::exists(link)) << "the link is removed on quit";
}

}  // namespace
}  // namespace linkset
