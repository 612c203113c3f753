#pragma once

#include "tests/e2e/whole_verification.h"

namespace tesmar::testing {

// The whole primary verification the crash test kills: all 26 signals, the frequency of triangle
// signal 3 and phase B of star signal 8 out of tolerance.
inline const WholeVerification kCrashPlan{
    .kind = VerificationKind::Primary,
    .errors = {{2, "error frequency 0.05"}, {7, "error voltage B 1"}}};

}  // namespace tesmar::testing
