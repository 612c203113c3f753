#pragma once

#include <optional>

#include "tesmar/clock/clock.h"
#include "tesmar/recorder/procedure.h"
#include "tesmar/recorder/recorder_session.h"
#include "tesmar/recorder/setup_mode_switch.h"

namespace tesmar {

// Sets the recorder's clock: setup mode (the operator confirms; a No skips only the mode
// change), the login, then the seconds since 2000 into registers 690-691, high word first.
// Says nothing on success: the page's next refresh shows the new time.
class ClockSetting : public Procedure {
public:
    // `manual`: the moment the operator typed in; none: the PC's time when the write is made.
    ClockSetting(RecorderSession& recorder, const Clock& clock, std::optional<LocalTime> manual);

private:
    Body Run() override;

    RecorderSession& recorder_;
    const Clock& clock_;
    std::optional<LocalTime> manual_;
    SetupModeSwitch modeSwitch_;
};

}  // namespace tesmar
