#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tesmar/link/line_settings.h"
#include "tesmar/link/link_error.h"
#include "tesmar/link/transport.h"

namespace tesmar {

// A serial port set up with termios and read with poll. Read may run on a reader thread while
// another thread calls Interrupt to wake it (for closing); the owner ends that thread before it
// destroys the line.
class SerialLine final : public Transport {
public:
    struct Opened {
        std::unique_ptr<SerialLine> line;  // empty when the port could not be opened or set up
        LinkError error;
        // What the device did not keep although it is usable (a pseudo-terminal keeps 8 bits
        // without parity; Modbus ASCII, being 7-bit, survives that).
        std::vector<std::string> warnings;
    };

    static Opened Open(const LineSettings& settings);

    ~SerialLine() override;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    int Write(std::span<const std::uint8_t> bytes) override;
    ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;
    void DiscardInput() override;

    // Wakes a Read blocked on another thread, which then answers Interrupted. Thread-safe.
    void Interrupt();

    const std::string& DevicePath() const { return path_; }

private:
    SerialLine(int fd, int wakeFd, std::string path);

    int fd_;
    int wakeFd_;
    std::string path_;
};

}  // namespace tesmar
