#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "tesmar/clock/clock.h"
#include "tesmar/recorder/procedure.h"
#include "tesmar/recorder/recorder_session.h"

namespace tesmar {

// The patient read of the recorder's operating mode: busy answers are read again a pause
// apart, up to the polling limit; any other failure is shown (warning) and ends the read.
class OperatingModeRead : public Procedure {
public:
    OperatingModeRead(RecorderSession& recorder, const Clock& clock);

    // The mode read once the read succeeded; -1 before, and after a failure.
    int Mode() const { return mode_; }

    // What the operator is told when the recorder stays busy past the polling limit.
    static std::string LimitText();

private:
    Body Run() override;

    RecorderSession& recorder_;
    const Clock& clock_;
    int mode_ = -1;
};

}  // namespace tesmar
