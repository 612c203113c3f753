#pragma once

#include "tesmar/measure/tolerance_multiplier.h"

namespace tesmar::testing {

// Sets the program-wide multiplier for one test and puts the previous value back.
class ScopedToleranceMultiplier {
public:
    explicit ScopedToleranceMultiplier(double m) : previous_(ToleranceMultiplier()) {
        SetToleranceMultiplier(m);
    }
    ~ScopedToleranceMultiplier() { SetToleranceMultiplier(previous_); }
    ScopedToleranceMultiplier(const ScopedToleranceMultiplier&) = delete;
    ScopedToleranceMultiplier& operator=(const ScopedToleranceMultiplier&) = delete;

private:
    double previous_;
};

}  // namespace tesmar::testing
