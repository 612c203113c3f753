#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tesmar/link/link_error.h"
#include "tesmar/link/register_array.h"

namespace tesmar {

// The seven identification values; a ВМ7.14 answers 208 in the first, 2 in the second and its
// serial number in the seventh.
using Identification = std::array<std::int32_t, 7>;

// Trace level at which every frame sent and received is printed.
inline constexpr int kTraceFrames = 3;

// The call set of the Modbus automation server the wizard drives. Calls answer 1 on success
// and 0 on failure, after which LastError says why: the code for the logic to decide on, the
// text for the operator. Function codes are the server's own (server_calls.h), not Modbus codes.
class ModbusServer {
public:
    virtual ~ModbusServer() = default;

    // "PORT,BAUD,PARITY,BITS,STOP", e.g. "COM1,115200,E,7,2".
    virtual int OpenPort(const std::string& settings) = 0;
    virtual LinkError LastError() const = 0;
    std::string LastErrorText() const { return LinkErrorText(LastError()); }
    virtual void SetTrace(int level) = 0;

    virtual int ReadRegisters(int address, int reg, int count, RegisterArray& values) = 0;
    virtual int Identify(int address, Identification& values) = 0;
    // Code 16 reads, 17 writes the first count values and then holds the recorder's answer,
    // 18 reads measurement registers.
    virtual int RegisterRequest(int address, int code, int reg, int count,
                                RegisterArray& values) = 0;
    // Code 33 writes count values into a memory block, 32 reads them.
    virtual int BlockRequest(int address, int code, int block, int offset, int count,
                             RegisterArray& values) = 0;
};

// Attaches the wizard to its server: with the debug flag every frame is traced.
void AttachServer(ModbusServer& server, bool debugFlag);

}  // namespace tesmar
