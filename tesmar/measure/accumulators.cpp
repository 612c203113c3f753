/*
 * Supplies the tolerance of each measured quantity, scaled by a multiplier except for durations,
 * and the rules by which dip depths and harmonics differ from the common ValueBase behaviour. KU
 * and Harmonic share two helpers, so the width and the absolute or relative judgement switch at
 * the same nominal.
 */
#include "tesmar/measure/accumulators.h"

#include <cmath>

namespace tesmar {

namespace {
// Harmonic factors switch from absolute to relative judgement at 1 %, where both widths meet.
constexpr double kHarmonicRelativeFrom = 1.0;
constexpr double kDurationLongFrom = 20000;  // ms

bool HarmonicIsRelative(double nominal) {
    return nominal >= kHarmonicRelativeFrom;
}

double HarmonicTolerance(double nominal, double multiplier) {
    // The unit changes with the branch: nominal 0.5 % gives 0.05 points, while nominal 2 % gives 5
    // % of it, or 0.1 points, at multiplier 1.
    return (HarmonicIsRelative(nominal) ? 5.0 : 0.05) * multiplier;
}
}  // namespace

double Frequency::Tolerance(double multiplier) const {
    return 0.02 * multiplier;
}

double K0u::Tolerance(double multiplier) const {
    return 0.5 * multiplier;
}

double K2u::Tolerance(double multiplier) const {
    return 0.3 * multiplier;
}

double KU::Tolerance(double multiplier) const {
    return HarmonicTolerance(nominal, multiplier);
}

bool KU::IsRelative() const {
    return HarmonicIsRelative(nominal);
}

double Harmonic::Tolerance(double multiplier) const {
    return HarmonicTolerance(nominal, multiplier);
}

bool Harmonic::IsRelative() const {
    return HarmonicIsRelative(nominal);
}

void Harmonic::Init(double value) {
    ValueBase::Init(value);
    used = 0;
}

double Phase::Tolerance(double multiplier) const {
    return 0.2 * multiplier;
}

double Collapse::Tolerance(double multiplier) const {
    return 1.0 * multiplier;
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
    // Compares magnitudes but stores the signed sample; on a tie the earlier one stays.
    if (std::fabs(x) > std::fabs(extreme)) {
        extreme = x;
    }
}

double Overvoltage::Tolerance(double multiplier) const {
    return 0.01 * multiplier;
}

double Duration::Tolerance(double /*multiplier*/) const {
    // 19999 ms allows 10 ms, 20000 ms already 20.
    return nominal < kDurationLongFrom ? 10 : 20;
}

}  // namespace tesmar
