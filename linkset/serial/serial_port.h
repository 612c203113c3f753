#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "linkset/serial/line_settings.h"
#include "linkset/serial/serial_error.h"

namespace linkset {

// One serial line: opened with its line parameters, a reader thread that hands every received
// byte, in order, to OnByteReceived, and synchronous writes.
class SerialPort {
public:
    SerialPort() = default;
    virtual ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Port index n is "COM(n+1)"; index 255 has no port and is refused.
    bool Open(std::uint8_t portIndex, std::uint32_t baudRate, std::uint8_t parity,
              std::uint8_t dataBits, std::uint8_t stopBits);
    // The same for a line named by its device path (adapters, pseudo-terminals).
    bool Open(const std::string& devicePath, std::uint32_t baudRate, std::uint8_t parity,
              std::uint8_t dataBits, std::uint8_t stopBits);

    // Ends the reader thread before the descriptor is closed, so no OnByteReceived follows.
    // Must not be called from OnByteReceived.
    void Close();

    // Returns the number of bytes written; a short count is the only sign of failure.
    std::size_t Write(const std::uint8_t* bytes, std::size_t count);

    bool IsOpen() const { return fd_ >= 0; }
    SerialError LastError() const { return lastError_; }
    // True when the line works but keeps 8 bits without parity (a pseudo-terminal).
    bool ParityOrSizeNotKept() const { return parityOrSizeNotKept_; }

protected:
    // Runs on the reader thread, one byte at a time.
    virtual void OnByteReceived(std::uint8_t byte);

private:
    bool OpenChecked(const std::string& devicePath, const LineSettings& settings);
    bool Fail(SerialError error);
    void ReadLoop();
    bool PauseAfterLineError();

    std::thread reader_;
    int fd_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> running_{false};
    SerialError lastError_ = SerialError::None;
    bool parityOrSizeNotKept_ = false;
};

}  // namespace linkset
