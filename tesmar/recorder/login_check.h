#pragma once

#include <cstdint>

#include "tesmar/core/operator_prompts.h"
#include "tesmar/link/modbus_server.h"

namespace tesmar {

inline constexpr const char* kTextPasswordError = "Ошибка пароля";

// The fields of the verification record the recorder's procedures use, bound by reference:
// RecorderLoginState{record.modbusAddress, record.loggedIn, record.password}.
struct RecorderLoginState {
    const std::int32_t& modbusAddress;
    bool& loggedIn;
    std::uint32_t& passwordValue;
};

// Writes the password to the recorder (asking for it first when not logged in) on every call,
// before each series of writes; a refused password is asked again until the operator cancels.
// False when cancelled, or when the operator has been shown why not.
bool LoginCheck(ModbusServer& server, OperatorPrompts& prompts, RecorderLoginState login);

}  // namespace tesmar
