#pragma once

#include <cstdint>

namespace tesmar {

// One quantity of one test signal: its nominal value, how many samples were taken and the
// one sample that lies farthest from the nominal value (the only one that decides the verdict).
struct ValueBase {
    std::int32_t count = 0;
    double nominal = 0.0;
    double extreme = 0.0;  // the kept sample; `nominal` while there is none

    virtual ~ValueBase() = default;

    // The tolerance of the quantity scaled by `multiplier`, the kind of verification's (see
    // tolerance_multiplier.h); every caller passes it, so no verdict depends on hidden state.
    virtual double Tolerance(double multiplier) const = 0;
    virtual bool IsRelative() const { return false; }
    virtual void Init(double value);
    virtual void Reset();
    // A later sample replaces the kept one only when strictly farther, so ties keep the earlier.
    virtual void AccumulateAbsolute(double x);
    virtual void AccumulateRelative(double x);

    // How the pages add a measurement: accumulates in the class's unit and counts it.
    void AddSample(double x);
    // Signed: absolute units, or percent of `nominal` for relative classes.
    double Error() const;
    double RoundedError(int decimals) const;
    // The error is rounded to 3 decimals before it is compared; the tolerance is not.
    // Without a sample nothing passes.
    bool Passed(double multiplier) const;

protected:
    ValueBase() = default;
    ValueBase(const ValueBase&) = default;
    ValueBase& operator=(const ValueBase&) = default;
};

}  // namespace tesmar
