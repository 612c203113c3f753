/*
 * Sends the operator's password to the recorder as two 16-bit registers and repeats until it is
 * accepted, the operator cancels or the exchange fails. The login references carry the password
 * and the logged-in flag back into the caller's record.
 */
#include "tesmar/recorder/login_check.h"

#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {

bool LoginCheck(ModbusServer& server, OperatorPrompts& prompts, RecorderLoginState login) {
    for (;;) {
        if (!login.loggedIn) {
            const auto password = prompts.Password();
            if (!password) {
                return false;
            }
            login.passwordValue = *password;
        }
        RegisterArray pair(2);
        // High word first: 0x00012345 goes out as 1, then 0x2345.
        pair.Set(0, static_cast<std::int32_t>(login.passwordValue >> 16));
        pair.Set(1, static_cast<std::int32_t>(login.passwordValue & 0xFFFF));
        if (!server.RegisterRequest(login.modbusAddress, kCodeWriteReadRegisters, kRegPassword, 2,
                                    pair)) {
            prompts.Message(server.LastErrorText(), MessageIcon::Error);
            return false;
        }
        // Clearing the flag makes the next pass ask for a new password instead of resending this
        // one.
        if (pair.Get(0) == kPasswordRejectedWord && pair.Get(1) == kPasswordRejectedWord) {
            prompts.Message(kTextPasswordError, MessageIcon::Error);
            login.loggedIn = false;
            continue;
        }
        login.loggedIn = true;
        return true;
    }
}

}  // namespace tesmar
