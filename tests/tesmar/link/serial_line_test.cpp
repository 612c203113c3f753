/*
 * Tests the serial port layer from its settings string through open, read and write to the error
 * texts. The string and path functions are checked with plain values. The transfer tests open a
 * SerialLine on one end of a pseudo-terminal while the fixture holds the other, so no hardware is
 * needed. Reads have to tell data, timeout, interruption and failure apart. The expected errno
 * numbers and device paths are those of Linux.
 */
#include "tesmar/link/serial_line.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>
#include <cerrno>

#include <thread>

namespace tesmar {
namespace {

using namespace std::chrono_literals;

TEST(LineSettings, ParsesTheConnectionString) {
    const auto s = ParseLineSettings("COM1,115200,E,7,2");
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, (LineSettings{"COM1", 115200, Parity::Even, 7, 2}));
    EXPECT_EQ(ParseLineSettings("/dev/ttyUSB0,28800,N,8,1"),
              (LineSettings{"/dev/ttyUSB0", 28800, Parity::None, 8, 1}));
    EXPECT_EQ(ParseLineSettings("COM2,9600,o,8,1")->parity, Parity::Odd);
}

TEST(LineSettings, RefusesWhatCannotCarryTheProtocol) {
    // The strings cover missing and extra fields, an empty port name, a rate that is not a
    // positive number, an unknown parity letter, data or stop bits out of range, and a trailing
    // space.
    for (const char* bad : {"", "COM1", "COM1,115200,E,7", "COM1,115200,E,7,2,1", ",9600,E,7,2",
                            "COM1,fast,E,7,2", "COM1,-9600,E,7,2", "COM1,9600,X,7,2",
                            "COM1,9600,E,6,2", "COM1,9600,E,7,3", "COM1,9600,E,7,2 "}) {
        EXPECT_FALSE(ParseLineSettings(bad)) << '"' << bad << '"';
    }
}

TEST(LineSettings, MapsComNamesToDevices) {
    EXPECT_EQ(PortDevicePath("COM1"), "/dev/ttyS0");
    EXPECT_EQ(PortDevicePath("COM9"), "/dev/ttyS8");
    EXPECT_EQ(PortDevicePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
    // Numbers shift down by one, COM1 to ttyS0, so COM0 has no device and comes back unchanged, as
    // does a name without a number.
    EXPECT_EQ(PortDevicePath("COM0"), "COM0");
    EXPECT_EQ(PortDevicePath("COMX"), "COMX");
}

// A pseudo-terminal pair: the test writes on the master, the line under test is the slave.
class PtyLine : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        path_ = name;
    }
    void TearDown() override {
        close(master_);
        close(slave_);
    }
    // Parity follows from the data bits, even for 7 and none otherwise, always with 2 stop bits.
    SerialLine::Opened Open(int baud, int bits) {
        return SerialLine::Open({path_, baud, bits == 7 ? Parity::Even : Parity::None, bits, 2});
    }

    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

TEST_F(PtyLine, OpensWithSevenBitsEvenAndTwentyEightKilobaud) {
    // 28800 has no Bxxx constant; 7E2 is not kept by a pseudo-terminal, which is only a warning.
    const auto opened = Open(28800, 7);
    ASSERT_TRUE(opened.line) << LinkErrorText(opened.error);
    EXPECT_EQ(opened.line->DevicePath(), path_);
}

TEST_F(PtyLine, CarriesBytesBothWays) {
    auto opened = Open(115200, 8);
    ASSERT_TRUE(opened.line) << LinkErrorText(opened.error);
    auto& line = *opened.line;

    const std::vector<std::uint8_t> out{':', '0', '1', '\r', '\n'};
    EXPECT_EQ(line.Write(out), 0);
    std::uint8_t got[16] = {};
    // Five bytes must arrive as five: with the usual terminal output processing the LF would
    // become CR LF and make six.
    ASSERT_EQ(read(master_, got, sizeof got), static_cast<ssize_t>(out.size()));
    EXPECT_TRUE(std::equal(out.begin(), out.end(), got));

    // No line end is sent, so the read succeeds only if the terminal does not hold input back
    // until a line is complete.
    ASSERT_EQ(write(master_, "abc", 3), 3);
    const auto r = line.Read(got, 1000ms);
    ASSERT_EQ(r.status, ReadResult::Status::Data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), r.count), "abc");
}

TEST_F(PtyLine, ReadAnswersTimeoutOnASilentLine) {
    auto opened = Open(9600, 7);
    ASSERT_TRUE(opened.line);
    std::uint8_t buffer[4];
    EXPECT_EQ(opened.line->Read(buffer, 0ms).status, ReadResult::Status::Timeout);
}

TEST_F(PtyLine, InterruptWakesAReaderOnAnotherThread) {
    auto opened = Open(9600, 7);
    ASSERT_TRUE(opened.line);
    auto& line = *opened.line;
    ReadResult result;
    std::thread reader([&] {
        std::uint8_t buffer[4];
        // Far longer than the test runs: only Interrupt can end it.
        result = line.Read(buffer, 60s);
    });
    // This may run before the reader has entered Read, so an interrupt has to be remembered until
    // then. Otherwise the reader would sit out its 60 seconds and the status would be wrong.
    line.Interrupt();
    reader.join();
    EXPECT_EQ(result.status, ReadResult::Status::Interrupted);
}

TEST_F(PtyLine, ReportsTheFarEndGoneAsFailure) {
    auto opened = Open(9600, 7);
    ASSERT_TRUE(opened.line);
    close(master_);
    // Keeps TearDown from closing a number that the system may have given to another descriptor by
    // then.
    master_ = -1;
    std::uint8_t buffer[4];
    EXPECT_EQ(opened.line->Read(buffer, 1000ms).status, ReadResult::Status::Failed);
}

TEST(SerialLine, ExplainsWhyAPortCannotBeUsed) {
    const auto missing = SerialLine::Open({"/nonexistent/ttyX", 9600, Parity::Even, 7, 2});
    EXPECT_FALSE(missing.line);
    EXPECT_EQ(missing.error.code, LinkErrorCode::PortOpenFailed);
    EXPECT_EQ(LinkErrorText(missing.error),
              "Не удалось открыть порт /nonexistent/ttyX: нет такого устройства (errno 2)");

    // The device /dev/null can be opened but is no terminal, so the failure comes a step later, at
    // the line setup.
    const auto notATerminal = SerialLine::Open({"/dev/null", 9600, Parity::Even, 7, 2});
    EXPECT_FALSE(notATerminal.line);
    EXPECT_EQ(notATerminal.error.code, LinkErrorCode::LineSetupFailed);
    EXPECT_EQ(LinkErrorText(notATerminal.error),
              "Порт /dev/null не принимает параметры: устройство не является последовательным "
              "портом (errno 25)");
}

// Related causes share one text, as EACCES and EPERM do, and the number tells them apart. ENOSPC
// shows the general text for a code without one of its own.
TEST(SystemErrorText, CommonReasonsAreInRussianWithTheNumberKept) {
    const struct {
        int error;
        const char* text;
    } cases[] = {{ENOENT, "нет такого устройства (errno 2)"},
                 {ENXIO, "устройство не подключено (errno 6)"},
                 {ENODEV, "устройство не подключено (errno 19)"},
                 {EACCES, "нет доступа (errno 13)"},
                 {EPERM, "нет доступа (errno 1)"},
                 {EBUSY, "устройство занято (errno 16)"},
                 {EIO, "ошибка ввода-вывода (errno 5)"},
                 {ENOTTY, "устройство не является последовательным портом (errno 25)"},
                 {ENOSPC, "системная ошибка (errno 28)"}};
    for (const auto& c : cases) {
        EXPECT_EQ(SystemErrorText(c.error), c.text) << c.error;
    }
}

}  // namespace
}  // namespace tesmar
