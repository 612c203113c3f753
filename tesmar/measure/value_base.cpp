/*
 * Keeps, for one quantity, the sample farthest from nominal and judges its rounded error against
 * the tolerance. AddSample and Error both choose absolute or percent units through IsRelative, so
 * the kept sample and its error agree. Init has to set the nominal before samples are added.
 */
#include "tesmar/measure/value_base.h"

#include <cmath>

#include "tesmar/measure/round_to.h"

namespace tesmar {

namespace {
constexpr int kJudgedDecimals = 3;

// Signed percent: 286 against a nominal of 220 gives 30.
double PercentOf(double x, double nominal) {
    return (x - nominal) / nominal * 100;
}
}  // namespace

void ValueBase::Init(double value) {
    count = 0;
    nominal = value;
    extreme = value;
}

void ValueBase::Reset() {
    count = 0;
    extreme = nominal;
}

void ValueBase::AccumulateAbsolute(double x) {
    if (std::fabs(x - nominal) > std::fabs(extreme - nominal)) {
        extreme = x;
    }
}

void ValueBase::AccumulateRelative(double x) {
    // With a nominal of 0 the kept value's percentage is 0/0, NaN, so no sample replaces it.
    if (std::fabs(PercentOf(x, nominal)) > std::fabs(PercentOf(extreme, nominal))) {
        extreme = x;
    }
}

void ValueBase::AddSample(double x) {
    if (IsRelative()) {
        AccumulateRelative(x);
    } else {
        AccumulateAbsolute(x);
    }
    ++count;
}

double ValueBase::Error() const {
    return IsRelative() ? PercentOf(extreme, nominal) : extreme - nominal;
}

double ValueBase::RoundedError(int decimals) const {
    return RoundTo(Error(), decimals);
}

bool ValueBase::Passed(double multiplier) const {
    if (count == 0) {
        return false;
    }
    // NaN on either side makes this false, so an unusable reading never passes.
    return std::fabs(RoundedError(kJudgedDecimals)) <= std::fabs(Tolerance(multiplier));
}

}  // namespace tesmar
