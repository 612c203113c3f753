#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "tesmar/core/clock.h"
#include "tesmar/core/operator_prompts.h"
#include "tesmar/link/modbus_server.h"

namespace tesmar {

inline constexpr const char* kTextPasswordError = "Ошибка пароля";
inline constexpr const char* kTextSetupModeWarning =
    "Внимание! Сейчас регистратор будет переведен в режим установки при этом все записанные "
    "данные будут утеряны.\nПродолжить?";

// The fields of the verification record the operations use, bound by reference:
// RecorderLoginState{record.modbusAddress, record.loggedIn, record.password}.
struct RecorderLoginState {
    const std::int32_t& modbusAddress;
    bool& loggedIn;
    std::uint32_t& passwordValue;
};

// True for the failures that mean the recorder is busy and the read is to be repeated:
// exceptions 4 and 6 and a reply that did not come in time.
bool IsRecorderBusy(const LinkError& error);

// The recorder operations several pages share. Each reports its own failures to the operator
// and answers 1 or 0 (the mode read: the mode or -1).
class RecorderOperations {
public:
    // While the recorder answers busy, or has not yet confirmed a mode step, the mode register
    // is read again after a pause, for at most the limit per step.
    static constexpr std::chrono::milliseconds kPollPause{100};
    static constexpr std::chrono::seconds kPollLimit{60};

    RecorderOperations(ModbusServer& server, OperatorPrompts& prompts, Clock& clock,
                       RecorderLoginState login);

    // Writes the password to the recorder (asking for it first when not logged in) on every
    // call; a refused password is asked again until the operator cancels.
    int LoginCheck();
    // Steps the mode register to setup mode, each step after the previous one is read back.
    int SwitchToSetupMode(bool askConfirmation, bool silent);
    int ReadOperatingMode();

    // What the operator is told when the polling limit is reached.
    static std::string SetupModeLimitText();
    static std::string ModeReadLimitText();

private:
    enum class Poll { Read, Failed, LimitReached };
    Poll ReadModeWhileBusy(RegisterArray& mode, std::chrono::steady_clock::time_point deadline);

    ModbusServer& server_;
    OperatorPrompts& prompts_;
    Clock& clock_;
    RecorderLoginState login_;
};

}  // namespace tesmar
