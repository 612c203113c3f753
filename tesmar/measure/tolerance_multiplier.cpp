#include "tesmar/measure/tolerance_multiplier.h"

namespace tesmar {

namespace {
double multiplier = 1.0;  // before the kind of verification is chosen
}  // namespace

double ToleranceMultiplier() {
    return multiplier;
}

void SetToleranceMultiplier(double value) {
    multiplier = value;
}

}  // namespace tesmar
