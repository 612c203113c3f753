#pragma once

#include <cstdint>
#include <optional>

namespace tesmar {

// The server's own function codes of the register and block requests (not Modbus codes).
inline constexpr int kCodeReadRegisters = 16;
inline constexpr int kCodeWriteReadRegisters = 17;
inline constexpr int kCodeReadMeasurements = 18;
inline constexpr int kCodeReadBlock = 32;
inline constexpr int kCodeWriteBlock = 33;

enum class ServerCall { RegisterRead, IdentificationRequest, RegisterRequest, BlockRequest };

struct ServerCallMapping {
    ServerCall call;
    int code;  // the call's function code argument; 0 for calls without one
    std::uint8_t modbusFunction;
};

// The one place that says which Modbus function carries which server call.
inline constexpr ServerCallMapping kServerCallMap[] = {
    {ServerCall::RegisterRead, 0, 0x03},
    {ServerCall::IdentificationRequest, 0, 0x11},
    {ServerCall::RegisterRequest, kCodeReadRegisters, 0x03},
    {ServerCall::RegisterRequest, kCodeWriteReadRegisters, 0x17},
    {ServerCall::RegisterRequest, kCodeReadMeasurements, 0x04},
    {ServerCall::BlockRequest, kCodeWriteBlock, 0x41},
    {ServerCall::BlockRequest, kCodeReadBlock, 0x42},
};

// Nothing for a code the call does not know.
std::optional<std::uint8_t> ModbusFunctionFor(ServerCall call, int code = 0);

}  // namespace tesmar
