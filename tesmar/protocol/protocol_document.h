#pragma once

#include <string>

#include "tesmar/clock/clock.h"
#include "tesmar/core/signal_state.h"
#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"

namespace tesmar {

// Everything the protocol is written from: the program-wide record, the results typed on the
// step pages and the item states of the measurement pages.
struct ProtocolSources {
    const VerificationRecord& record;
    const StepResults& steps;
    const SignalStateTable& states;
};

enum class ProtocolForm {
    Final,    // the whole protocol, with closing conclusion, date and signature
    Interim,  // the results so far, written after each measurement run; ends after the checks
};

// The protocol as UTF-8 HTML with CR LF line breaks; `time` is the moment of the title and the
// date line.
std::string ProtocolDocument(const ProtocolSources& sources, ProtocolForm form,
                             const LocalTime& time);

}  // namespace tesmar
