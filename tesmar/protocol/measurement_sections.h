#pragma once

#include "tesmar/core/verdict.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/protocol/protocol_sections.h"

namespace tesmar {

// The calibrator checks of the protocol: voltage deviation, frequency, unbalance, harmonic
// levels, dips, overvoltages and durations. Every signal of a check is listed, untested ones
// blank; a check without any tested signal is marked as not performed. The conclusions are the
// verdict's.
void AppendMeasurementSections(ProtocolSections& protocol, const VerificationRecord& record,
                               const VerificationVerdict& verdict);

}  // namespace tesmar
