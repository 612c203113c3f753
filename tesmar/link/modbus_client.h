#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "tesmar/clock/clock.h"
#include "tesmar/link/line_settings.h"
#include "tesmar/link/link_error.h"
#include "tesmar/link/modbus_framing.h"
#include "tesmar/link/modbus_server.h"
#include "tesmar/link/transport.h"

namespace tesmar {

// The server over a serial line: ASCII framing for 7 data bits, RTU for 8. One request at a
// time; a reply must be complete within the response timeout.
class ModbusClient final : public ModbusServer {
public:
    static constexpr std::chrono::milliseconds kResponseTimeout{1000};

    // Opens the line for the settings, or fills in why not (and what it did not keep).
    using TransportOpener = std::function<std::unique_ptr<Transport>(
        const LineSettings&, LinkError& error, std::vector<std::string>& warnings)>;

    // Over real serial ports.
    explicit ModbusClient(Clock& clock, std::ostream& trace);
    ModbusClient(Clock& clock, TransportOpener opener, std::ostream& trace);

    int OpenPort(const std::string& settings) override;
    LinkError LastError() const override { return lastError_; }
    void SetTrace(int level) override { traceLevel_ = level; }

    int ReadRegisters(int address, int reg, int count, RegisterArray& values) override;
    int Identify(int address, Identification& values) override;
    int RegisterRequest(int address, int code, int reg, int count, RegisterArray& values) override;
    int BlockRequest(int address, int code, int block, int offset, int count,
                     RegisterArray& values) override;

private:
    int ReadCall(int address, std::uint8_t function, int reg, int count, RegisterArray& values);
    int WriteReadCall(int address, int reg, int count, RegisterArray& values);
    int WriteBlockCall(int address, int block, int offset, int count, RegisterArray& values);
    int ReadBlockCall(int address, int block, int offset, int count, RegisterArray& values);

    // Checks what every call needs before anything is sent.
    bool Ready(int address);
    bool CountFits(int count, std::size_t protocolLimit, const RegisterArray& values);
    bool RegisterFits(int reg);
    // Sends the request and waits for the reply of the same address and function; false with
    // the last error set otherwise.
    bool Transact(int address, const ModbusRequest& request, ModbusReply& reply);
    // Transacts a read and stores the `count` registers its reply must carry.
    int TransactInto(int address, const ModbusRequest& request, int count, RegisterArray& values);
    int Fail(LinkError error);
    void TraceBytes(const char* direction, std::span<const std::uint8_t> bytes);

    Clock& clock_;
    TransportOpener opener_;
    std::ostream& trace_;
    std::unique_ptr<Transport> transport_;
    std::unique_ptr<Framing> framing_;
    std::vector<std::string> warnings_;  // what the opened line did not keep; traced
    LinkError lastError_;
    int traceLevel_ = 0;
};

}  // namespace tesmar
