#include "tesmar/measure/accumulators.h"

#include <cmath>

#include "tesmar/measure/tolerance_multiplier.h"

namespace tesmar {

namespace {
// Harmonic factors switch from absolute to relative judgement at 1 %, where both widths meet.
constexpr double kHarmonicRelativeFrom = 1.0;
constexpr double kDurationLongFrom = 20000;  // ms

bool HarmonicIsRelative(double nominal) {
    return nominal >= kHarmonicRelativeFrom;
}

double HarmonicTolerance(double nominal) {
    return (HarmonicIsRelative(nominal) ? 5.0 : 0.05) * ToleranceMultiplier();
}
}  // namespace

double Frequency::Tolerance() const {
    return 0.02 * ToleranceMultiplier();
}

double K0u::Tolerance() const {
    return 0.5 * ToleranceMultiplier();
}

double K2u::Tolerance() const {
    return 0.3 * ToleranceMultiplier();
}

double KU::Tolerance() const {
    return HarmonicTolerance(nominal);
}

bool KU::IsRelative() const {
    return HarmonicIsRelative(nominal);
}

double Harmonic::Tolerance() const {
    return HarmonicTolerance(nominal);
}

bool Harmonic::IsRelative() const {
    return HarmonicIsRelative(nominal);
}

void Harmonic::Init(double value) {
    ValueBase::Init(value);
    used = 0;
}

double Phase::Tolerance() const {
    return 0.2 * ToleranceMultiplier();
}

double Collapse::Tolerance() const {
    return 1.0 * ToleranceMultiplier();
}

void Collapse::Init(double value) {
    count = 0;
    nominal = value;
    extreme = 0;
}

void Collapse::Reset() {
    count = 0;
    extreme = 0;
}

void Collapse::AccumulateAbsolute(double x) {
    if (std::fabs(x) > std::fabs(extreme)) {
        extreme = x;
    }
}

double Overvoltage::Tolerance() const {
    return 0.01 * ToleranceMultiplier();
}

double Duration::Tolerance() const {
    return nominal < kDurationLongFrom ? 10 : 20;
}

}  // namespace tesmar
