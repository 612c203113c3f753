#pragma once

#include "tesmar/core/signal_state.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/recorder/connection_settings.h"
#include "tesmar/recorder/procedure.h"
#include "tesmar/recorder/recorder_session.h"

namespace tesmar {

inline constexpr const char* kTextPortBusy =
    "Не открыть СОМ порт. Возможно он занят другим приложением.";
inline constexpr const char* kTextUnknownDevice = "Неизвестный тип устройства!";

// What connecting works on: the session's record takes the address. For another recorder the
// record is reset and every signal is set back to not tested.
struct ConnectionTarget {
    RecorderSession& recorder;
    VerificationRecord& record;
    SignalStateTable& signalStates;
};

// Opens the line with the settings, makes sure a ВМ7.14 answers at the address and takes its
// serial number into the record. A recorder seen before keeps its results and login; another one
// starts the record afresh. Succeeds when the recorder is connected; fails once the operator has
// been told why not.
class RecorderConnection final : public Procedure {
public:
    // The settings are copied: the page may change its own while the connection runs.
    RecorderConnection(const ConnectionSettings& settings, ConnectionTarget target);

private:
    Body Run() override;

    ConnectionSettings settings_;
    ConnectionTarget target_;
};

}  // namespace tesmar
