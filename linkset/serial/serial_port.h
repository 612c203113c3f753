#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "linkset/serial/byte_stream.h"
#include "linkset/serial/line_settings.h"
#include "linkset/serial/serial_error.h"

namespace linkset {

// One serial line: opened with its line parameters, a reader thread that hands every received
// byte, in order, to the listener, and synchronous writes.
class SerialPort : public ByteWriter {
public:
    // The listener, if any, must outlive the open line; it is called on the reader thread.
    explicit SerialPort(ByteListener* listener = nullptr) : listener_(listener) {}
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Port index n is "COM(n+1)"; index 255 has no port and is refused.
    bool Open(std::uint8_t portIndex, std::uint32_t baudRate, std::uint8_t parity,
              std::uint8_t dataBits, std::uint8_t stopBits);
    // The same for a line named by its device path (adapters, pseudo-terminals).
    bool Open(const std::string& devicePath, std::uint32_t baudRate, std::uint8_t parity,
              std::uint8_t dataBits, std::uint8_t stopBits);

    // Ends the reader thread before the descriptor is closed, so the listener hears nothing
    // afterwards. Must not be called from the listener.
    void Close();

    // Returns the number of bytes written; a short count is the only sign of failure.
    std::size_t Write(std::span<const std::uint8_t> bytes) override;

    bool IsOpen() const { return fd_ >= 0; }
    SerialError LastError() const { return lastError_; }
    // The system's error number behind LastError (0 when there is none), for the log.
    int LastSystemError() const { return lastSystemError_; }
    // True when the line works but keeps 8 bits without parity (a pseudo-terminal).
    bool ParityOrSizeNotKept() const { return parityOrSizeNotKept_; }

private:
    bool OpenChecked(const std::string& devicePath, const LineSettings& settings);
    bool Fail(SerialError error, int systemError = 0);
    void ReadLoop();
    bool PauseAfterLineError();

    ByteListener* listener_;
    std::thread reader_;
    int fd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    SerialError lastError_ = SerialError::None;
    int lastSystemError_ = 0;
    bool parityOrSizeNotKept_ = false;
};

}  // namespace linkset
