/*
 * Logs in as a coroutine, looping until the recorder accepts a password, the operator cancels or
 * the exchange fails. The password and login flag live in the session's record, so a later run
 * sends the stored password without asking.
 */
#include "tesmar/recorder/recorder_session.h"

#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_registers.h"

namespace tesmar {

Procedure::Body LogIn::Run() {
    VerificationRecord& record = session_.Record();
    for (;;) {
        if (!record.loggedIn) {
            const std::optional<std::uint32_t> password = co_await AskPassword(session_);
            if (!password) {
                co_return Step::Failure();
            }
            // Stored before the recorder has accepted it; only loggedIn tells whether it was
            // accepted.
            record.password = *password;
        }
        RegisterArray pair(2);
        pair.Set(0, static_cast<std::int32_t>(record.password >> 16));
        pair.Set(1, static_cast<std::int32_t>(record.password & 0xFFFF));
        const Request write =
            Request::Registers(session_.Address(), kCodeWriteReadRegisters, kRegPassword, pair);
        const Reply reply = co_await Send(session_, write);
        // A failed exchange says nothing about the password, so loggedIn is left as it was.
        if (!reply.Ok()) {
            const MessagePrompt failed{reply.ErrorText(), MessageIcon::Error};
            co_await Tell(session_, failed);
            co_return Step::Failure();
        }
        if (reply.values.Get(0) == kPasswordRejectedWord &&
            reply.values.Get(1) == kPasswordRejectedWord) {
            const MessagePrompt refused{kTextPasswordError, MessageIcon::Error};
            co_await Tell(session_, refused);
            // Without this, a stored password that is refused would be sent again and again with
            // no prompt.
            record.loggedIn = false;
            continue;
        }
        record.loggedIn = true;
        co_return Step::Success();
    }
}

}  // namespace tesmar
