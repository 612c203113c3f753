#include "tesmar/recorder/recorder_session.h"

#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {

bool RecorderSession::LogIn() {
    for (;;) {
        if (!record_.loggedIn) {
            const auto password = prompts_.Password();
            if (!password) {
                return false;
            }
            record_.password = *password;
        }
        RegisterArray pair(2);
        pair.Set(0, static_cast<std::int32_t>(record_.password >> 16));
        pair.Set(1, static_cast<std::int32_t>(record_.password & 0xFFFF));
        if (!server_.RegisterRequest(Address(), kCodeWriteReadRegisters, kRegPassword, 2, pair)) {
            prompts_.Message(server_.LastErrorText(), MessageIcon::Error);
            return false;
        }
        if (pair.Get(0) == kPasswordRejectedWord && pair.Get(1) == kPasswordRejectedWord) {
            prompts_.Message(kTextPasswordError, MessageIcon::Error);
            record_.loggedIn = false;
            continue;
        }
        record_.loggedIn = true;
        return true;
    }
}

}  // namespace tesmar
