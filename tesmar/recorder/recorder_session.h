#pragma once

#include <cstdint>
#include <memory>

#include "tesmar/core/operator_prompts.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/link/modbus_server.h"
#include "tesmar/recorder/procedure.h"
#include "tesmar/recorder/recorder_line.h"

namespace tesmar {

inline constexpr const char* kTextPasswordError = "Ошибка пароля";

// The one way the wizard talks to the recorder: the line's worker, the operator who types the
// password, and the address and login. Those two stay in the verification record, which the
// record file keeps and a resumed run reads back; the session only refers to them.
class RecorderSession {
public:
    RecorderSession(RecorderLine& line, OperatorPrompts& prompts, VerificationRecord& record)
        : line_(line), prompts_(prompts), record_(record) {}
    // Over a client answered at once on the caller's thread (tools, tests).
    RecorderSession(ModbusServer& server, OperatorPrompts& prompts, VerificationRecord& record)
        : ownLine_(std::make_unique<DirectLine>(server)),
          line_(*ownLine_),
          prompts_(prompts),
          record_(record) {}
    // Procedures hold the one session by reference; a copy would be a second one.
    RecorderSession(const RecorderSession&) = delete;
    RecorderSession& operator=(const RecorderSession&) = delete;

    RecorderLine& Line() const { return line_; }
    OperatorPrompts& Prompts() const { return prompts_; }
    VerificationRecord& Record() const { return record_; }
    // The recorder's Modbus address, as the connection has set it.
    std::int32_t Address() const { return record_.modbusAddress; }

private:
    std::unique_ptr<RecorderLine> ownLine_;
    RecorderLine& line_;
    OperatorPrompts& prompts_;
    VerificationRecord& record_;
};

// Writes the password to the recorder (asking for it first when not logged in), as every series
// of writes begins; a refused password is asked again until the operator cancels. Fails when
// cancelled, or when the operator has been shown why not.
class LogIn final : public Procedure {
public:
    explicit LogIn(RecorderSession& session) : session_(session) {}

private:
    Body Run() override;

    RecorderSession& session_;
};

}  // namespace tesmar
