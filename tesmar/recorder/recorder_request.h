#pragma once

#include <cstdint>
#include <string>

#include "tesmar/link/link_error.h"
#include "tesmar/link/modbus_server.h"
#include "tesmar/link/register_array.h"

namespace tesmar {

// One exchange a procedure asks of the recorder line, as plain data: it crosses to the line's
// worker and back by value, and a test can read it and answer it without any line at all.
struct Request {
    enum class Kind { OpenPort, Trace, ReadRegisters, Identify, RegisterRequest, BlockRequest };

    Kind kind = Kind::ReadRegisters;
    int address = 0;
    int code = 0;   // the server's function code of a register or block request
    int reg = 0;    // register; the offset of a block request
    int block = 0;  // block request only
    int count = 0;
    // What a write sends; for a read, zeros the answer replaces.
    RegisterArray values{0};
    std::string settings;  // OpenPort only
    int traceLevel = 0;    // Trace only

    static Request OpenPort(std::string settings);
    static Request Trace(int level);
    static Request Read(int address, int reg, int count);
    static Request Identify(int address);
    // A register request with `values` as what it sends (code 17) or as room for the answer.
    static Request Registers(int address, int code, int reg, RegisterArray values);
    static Request Block(int address, int code, int block, int offset, RegisterArray values);
};

// The completed exchange: what the recorder answered, or why it did not.
struct Reply {
    LinkError error;
    RegisterArray values{0};
    Identification identification{};

    bool Ok() const { return error.code == LinkErrorCode::None; }
    // The operator's text of the failure.
    std::string ErrorText() const { return LinkErrorText(error); }
};

// Makes the exchange on the line's own client (on whichever thread owns it).
Reply Execute(ModbusServer& server, const Request& request);

}  // namespace tesmar
