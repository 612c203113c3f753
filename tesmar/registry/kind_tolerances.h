#pragma once

#include "tesmar/core/verification_record.h"
#include "tesmar/measure/tolerance_multiplier.h"

namespace tesmar {

// The verdict depends on the program-wide multiplier; each record is judged with its own kind's,
// and the caller's value comes back afterwards.
class KindTolerances {
public:
    explicit KindTolerances(VerificationKind kind) : previous_(ToleranceMultiplier()) {
        SetToleranceMultiplier(ToleranceMultiplierFor(kind));
    }
    ~KindTolerances() { SetToleranceMultiplier(previous_); }
    KindTolerances(const KindTolerances&) = delete;
    KindTolerances& operator=(const KindTolerances&) = delete;

private:
    double previous_;
};

}  // namespace tesmar
