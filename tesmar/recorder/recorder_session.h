#pragma once

#include <cstdint>

#include "tesmar/core/operator_prompts.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/link/modbus_server.h"

namespace tesmar {

inline constexpr const char* kTextPasswordError = "Ошибка пароля";

// The one way the wizard talks to the recorder: the server link, the operator who types the
// password, and the address and login. Those two stay in the verification record, which the
// record file keeps and a resumed run reads back; the session only refers to them.
class RecorderSession {
public:
    RecorderSession(ModbusServer& server, OperatorPrompts& prompts, VerificationRecord& record)
        : server_(server), prompts_(prompts), record_(record) {}
    // Procedures hold the one session by reference; a copy would be a second one.
    RecorderSession(const RecorderSession&) = delete;
    RecorderSession& operator=(const RecorderSession&) = delete;

    ModbusServer& Server() const { return server_; }
    OperatorPrompts& Prompts() const { return prompts_; }
    // The recorder's Modbus address, as the connection has set it.
    std::int32_t Address() const { return record_.modbusAddress; }

    // Writes the password to the recorder (asking for it first when not logged in) on every call,
    // before each series of writes; a refused password is asked again until the operator cancels.
    // False when cancelled, or when the operator has been shown why not.
    bool LogIn();

private:
    ModbusServer& server_;
    OperatorPrompts& prompts_;
    VerificationRecord& record_;
};

}  // namespace tesmar
