#pragma once

#include <cstdint>

#include "tesmar/measure/value_base.h"

namespace tesmar {

// Frequency, Hz; within 0.02 Hz x multiplier.
struct Frequency final : ValueBase {
    double Tolerance(double multiplier) const override;
};

// Zero-sequence voltage unbalance factor, %; within 0.5 points x multiplier.
struct K0u final : ValueBase {
    double Tolerance(double multiplier) const override;
};

// Negative-sequence voltage unbalance factor, %; within 0.3 points x multiplier.
struct K2u final : ValueBase {
    double Tolerance(double multiplier) const override;
};

// Harmonic voltage factor of one order, %. Below 1 % it is judged absolutely (0.05 points),
// from 1 % on relatively (5 % of nominal); both x multiplier, equal in width at 1 %.
struct KU final : ValueBase {
    double Tolerance(double multiplier) const override;
    bool IsRelative() const override;
};

// The worst harmonic factor among the orders of one signal that share one nominal level;
// judged as KU. `used` tells its user whether any order fed it.
struct Harmonic final : ValueBase {
    std::int32_t used = 0;

    double Tolerance(double multiplier) const override;
    bool IsRelative() const override;
    void Init(double value) override;  // also clears `used`
};

// Phase or line RMS voltage, V; within 0.2 % of nominal x multiplier.
struct Phase final : ValueBase {
    double deviation = 0.0;  // nominal voltage deviation of the signal, %: 0, +30 or -30

    double Tolerance(double multiplier) const override;
    bool IsRelative() const override { return true; }
};

// Voltage dip depth, % of 220 V; within 1 point x multiplier. Keeps the deepest sample,
// not the one farthest from the nominal depth, and starts from 0.
struct Collapse final : ValueBase {
    double Tolerance(double multiplier) const override;
    void Init(double value) override;
    void Reset() override;
    void AccumulateAbsolute(double x) override;
};

// Temporary overvoltage factor, ratio to 220 V; within 0.01 x multiplier.
struct Overvoltage final : ValueBase {
    double Tolerance(double multiplier) const override;
};

// Duration of a dip or overvoltage, ms; within 10 ms below 20000 ms, 20 ms from there on.
// The only tolerance that does not depend on the kind of verification.
struct Duration final : ValueBase {
    double Tolerance(double multiplier) const override;
};

}  // namespace tesmar
