#pragma once

#include <optional>
#include <string>

#include "tesmar/clock/clock.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/recorder/procedure.h"
#include "tesmar/recorder/recorder_session.h"

namespace tesmar {

// The clock page's two times, as "%02d.%02d.%04d %02d:%02d:%02d" texts.
struct ClockTexts {
    std::string recorder;  // empty in simulator mode
    std::string computer;
};

// One refresh of the clock page: the recorder's clock from registers 690-691 (not read in
// simulator mode) and the PC's local time. Fails when the read failed: the operator has been
// shown the server's text, and the page stops refreshing.
class ClockReading final : public Procedure {
public:
    ClockReading(RecorderSession& recorder, const Clock& clock, const VerificationRecord& record);

    // Both times once the reading has succeeded; nothing before, and after a failure.
    const std::optional<ClockTexts>& Texts() const { return texts_; }

private:
    Body Run() override;

    RecorderSession& recorder_;
    const Clock& clock_;
    const VerificationRecord& record_;
    std::optional<ClockTexts> texts_;
};

}  // namespace tesmar
