#pragma once

#include <optional>
#include <string>

#include "tesmar/core/clock.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/recorder/recorder_session.h"

namespace tesmar {

// The clock page's two times, as "%02d.%02d.%04d %02d:%02d:%02d" texts.
struct ClockTexts {
    std::string recorder;  // empty in simulator mode
    std::string computer;
};

// One refresh of the clock page: the recorder's clock from registers 690-691 (not read in
// simulator mode) and the PC's local time. Nothing when the read failed: the operator has been
// shown the server's text, and the page stops refreshing.
std::optional<ClockTexts> ReadClocks(RecorderSession& recorder, const Clock& clock,
                                     const VerificationRecord& record);

}  // namespace tesmar
