/*
 * Tests SerialPort on pseudo-terminals, where the test plays the far end, and on paths that do not
 * exist. It covers refused parameters, error texts, exclusive use of a device, delivery in both
 * directions, reopening and closing. RecordingPort is both the port and its own listener, so
 * received bytes are collected on the reader thread and examined on the test thread under a mutex.
 */
#include "linkset/serial/serial_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/linkset/support/pseudo_terminal.h"

namespace linkset {
namespace {

using namespace std::chrono_literals;
using testing::PseudoTerminal;

constexpr std::uint32_t kLoaderBaud = 28800;

// Collects what the reader thread delivers.
class RecordingPort : public ByteListener, public SerialPort {
public:
    RecordingPort() : SerialPort(this) {}
    // Closes here because the reader thread calls OnByteReceived, which uses this class's mutex
    // and vector. Those members are destroyed before the SerialPort base, so leaving the close to
    // the base would be too late.
    ~RecordingPort() override { Close(); }

    // Returns a copy of everything received so far, which may be more than count, or less if two
    // seconds pass. Callers compare the result, so a timeout shows as a mismatch.
    std::vector<std::uint8_t> WaitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, 2s, [&] { return received_.size() >= count; });
        return received_;
    }
    std::size_t Count() {
        std::lock_guard lock(mutex_);
        return received_.size();
    }
    // Set by the test once Close has returned; any delivery after that is counted in
    // calledAfterClose.
    std::atomic<bool> closed{false};
    std::atomic<int> calledAfterClose{0};

    void OnByteReceived(std::uint8_t byte) override {
        if (closed) {
            ++calledAfterClose;
        }
        std::lock_guard lock(mutex_);
        received_.push_back(byte);
        arrived_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::uint8_t> received_;
};

bool OpenLoaderLine(SerialPort& port, const std::string& path) {
    return port.Open(path, kLoaderBaud, parity::kNone, 8, stop_bits::kTwo);
}

// Plain numbers, so that values outside the named constants can be passed.
struct RefusedCase {
    std::uint8_t parity;
    std::uint8_t dataBits;
    std::uint8_t stopBits;
};

TEST(SerialPortTest, RefusesOutOfRangeParametersBeforeTouchingTheDevice) {
    // A missing device would fail as CannotOpen; BadParameters shows no device was tried.
    const RefusedCase cases[] = {{5, 8, 0}, {0, 8, 3}, {0, 3, 0}, {0, 9, 0}};
    // Each row departs from 0, 8, 0 in one field: parity 5, stop bits 3, then data bits 3 and 9.
    for (const auto& c : cases) {
        SerialPort port;
        EXPECT_FALSE(port.Open("/nonexistent/tty", 9600, c.parity, c.dataBits, c.stopBits));
        EXPECT_EQ(port.LastError(), SerialError::BadParameters)
            << int(c.parity) << " " << int(c.dataBits) << " " << int(c.stopBits);
        EXPECT_FALSE(port.IsOpen());
    }
    SerialPort port;
    // The explicit type picks the overload that takes a port number instead of a path.
    EXPECT_FALSE(port.Open(std::uint8_t{255}, 9600, parity::kNone, 8, stop_bits::kOne));
    EXPECT_EQ(port.LastError(), SerialError::BadParameters);
}

TEST(SerialPortTest, MissingOrBusyDeviceLeavesThePortClosed) {
    SerialPort missing;
    EXPECT_FALSE(OpenLoaderLine(missing, "/nonexistent/tty"));
    EXPECT_EQ(missing.LastError(), SerialError::CannotOpen);
    EXPECT_EQ(missing.LastSystemError(), ENOENT);
    EXPECT_EQ(Describe(missing.LastError(), missing.LastSystemError()),
              "не удалось открыть устройство: нет такого устройства (errno 2)");
    EXPECT_FALSE(missing.IsOpen());

    PseudoTerminal line;
    SerialPort first;
    SerialPort second;
    ASSERT_TRUE(OpenLoaderLine(first, line.SlavePath()));
    // Both ports belong to the same process, so the exclusion must hold between two opens in one
    // process, not only between programs.
    EXPECT_FALSE(OpenLoaderLine(second, line.SlavePath()));
    EXPECT_EQ(second.LastError(), SerialError::InUse);
    EXPECT_EQ(Describe(second.LastError(), second.LastSystemError()),
              "устройство занято другой программой: устройство занято (errno 16)");
    EXPECT_FALSE(second.IsOpen());
}

TEST(SerialErrorTest, CommonSystemReasonsAreInRussianWithTheNumberKept) {
    // ENXIO and ENODEV share a text and are told apart only by the number kept in it. ENOSPC
    // stands for codes without a text of their own, and 0 gives an empty string. The numbers are
    // those of Linux.
    const struct {
        int error;
        const char* text;
    } cases[] = {{ENOENT, "нет такого устройства (errno 2)"},
                 {ENXIO, "устройство не подключено (errno 6)"},
                 {ENODEV, "устройство не подключено (errno 19)"},
                 {EACCES, "нет доступа (errno 13)"},
                 {EBUSY, "устройство занято (errno 16)"},
                 {EIO, "ошибка ввода-вывода (errno 5)"},
                 {ENOTTY, "устройство не является последовательным портом (errno 25)"},
                 {ENOSPC, "системная ошибка (errno 28)"},
                 {0, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(SystemErrorText(c.error), c.text) << c.error;
    }
    // With system error 0 the description ends after the first part, without a colon.
    EXPECT_EQ(Describe(SerialError::BadParameters, 0), "параметры линии вне допустимых значений");
}

TEST(SerialPortTest, PseudoTerminalWithoutParityOrSevenBitsIsAWarningNotAFailure) {
    PseudoTerminal line;
    SerialPort port;
    ASSERT_TRUE(port.Open(line.SlavePath(), 9600, parity::kEven, 7, stop_bits::kOne));
    EXPECT_TRUE(port.ParityOrSizeNotKept());
    // Opening again with settings the terminal can keep must clear the warning from the previous
    // open.
    ASSERT_TRUE(OpenLoaderLine(port, line.SlavePath()));
    EXPECT_FALSE(port.ParityOrSizeNotKept());
}

TEST(SerialPortTest, BurstIsDeliveredWholeAndInOrder) {
    PseudoTerminal line;
    RecordingPort port;
    ASSERT_TRUE(OpenLoaderLine(port, line.SlavePath()));
    std::vector<std::uint8_t> burst(3000);
    for (std::size_t i = 0; i < burst.size(); ++i) {
        // Neighbouring bytes differ by 7 modulo 256 (index 37 gives 259, stored as 3), so a lost
        // or swapped byte breaks the comparison.
        burst[i] = static_cast<std::uint8_t>(i * 7);
    }
    line.Send(burst);
    EXPECT_EQ(port.WaitFor(burst.size()), burst);
}

TEST(SerialPortTest, WriteReachesTheFarEnd) {
    PseudoTerminal line;
    SerialPort port;
    ASSERT_TRUE(OpenLoaderLine(port, line.SlavePath()));
    // Includes bytes a terminal may treat as control characters: 0x03 interrupts, 0x11 and 0x13
    // are flow control. They get through only if the line is raw.
    const std::vector<std::uint8_t> bytes{'I', 0x03, 0xFE, 'Z', 0x00, 0x11, 0x13};
    EXPECT_EQ(port.Write(bytes), bytes.size());
    EXPECT_EQ(line.Receive(bytes.size()), bytes);
}

TEST(SerialPortTest, ReopeningClosesTheFirstLineAlsoWhenTheSecondOpenFails) {
    PseudoTerminal first;
    PseudoTerminal second;
    RecordingPort port;
    ASSERT_TRUE(OpenLoaderLine(port, first.SlavePath()));
    ASSERT_TRUE(OpenLoaderLine(port, second.SlavePath()));
    SerialPort other;
    // A second port can open the device only if the reopening released it.
    EXPECT_TRUE(OpenLoaderLine(other, first.SlavePath())) << "first line still held";
    other.Close();

    first.Send({1, 2, 3});
    second.Send({4});
    // Bytes sent on the first line must not turn up, so the expected content is exactly the 4 from
    // the second.
    EXPECT_EQ(port.WaitFor(1), std::vector<std::uint8_t>{4});

    EXPECT_FALSE(OpenLoaderLine(port, "/nonexistent/tty"));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(OpenLoaderLine(other, second.SlavePath())) << "second line still held";
}

TEST(SerialPortTest, NoByteIsDeliveredAfterCloseReturns) {
    PseudoTerminal line;
    RecordingPort port;
    ASSERT_TRUE(OpenLoaderLine(port, line.SlavePath()));
    std::atomic<bool> sending{true};
    std::thread far([&] {
        const std::vector<std::uint8_t> chunk(64, 'G');
        while (sending) {
            line.Send(chunk);
            std::this_thread::sleep_for(1ms);
        }
    });
    // Makes sure the reader is delivering before the close, so that Close meets a running stream.
    port.WaitFor(64);
    port.Close();
    port.closed = true;
    const auto countAtClose = port.Count();
    // The line goes on carrying bytes after the close: a second port opened on it receives them.
    RecordingPort witness;
    ASSERT_TRUE(OpenLoaderLine(witness, line.SlavePath()));
    // 256 bytes are four chunks of 64, which proves the sender was still active after the first
    // port closed.
    EXPECT_GE(witness.WaitFor(256).size(), 256u);
    sending = false;
    // The sender uses line and sending by reference, so it is joined before they go out of scope.
    far.join();
    EXPECT_EQ(port.calledAfterClose, 0);
    EXPECT_EQ(port.Count(), countAtClose);
    EXPECT_FALSE(port.IsOpen());
    port.Close();  // closing twice is harmless
}

}  // namespace
}  // namespace linkset
