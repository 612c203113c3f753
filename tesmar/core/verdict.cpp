/*
 * Decides pass or fail from the record, the signal states and the typed step results. At the
 * bottom CheckPassed judges one quantity of one signal with the kind's tolerance multiplier;
 * SignalPassed joins the checks for a signal, while VerificationVerdict runs them over ranges of
 * signals and skips the untested ones. The whole verdict asks the climate first, then the manual
 * checks, then the signals. Nothing is cached, so an answer follows the sources as they are when
 * asked.
 */
#include "tesmar/core/verdict.h"

#include <algorithm>

#include "tesmar/measure/verdict_rules.h"

namespace tesmar {
namespace {

constexpr int kLastFrequencySignal = 13;
constexpr int kFirstUnbalanceSignal = 12;
// 18 + 5 - 1 = 22; the overvoltages start at the next signal.
constexpr int kLastDipSignal = kFirstEventSignal + kDipCount - 1;

struct SignalRange {
    int first;
    int last;  // inclusive
};

SignalRange RangeOf(SignalCheck check) {
    switch (check) {
        case SignalCheck::Frequency:
            return {0, kLastFrequencySignal};
        case SignalCheck::Unbalance:
            return {kFirstUnbalanceSignal, kVoltageSignalCount - 1};
        case SignalCheck::EventLevel:
        case SignalCheck::EventDuration:
            return {kFirstEventSignal, kSignalCount - 1};
        case SignalCheck::Deviation:
        case SignalCheck::Harmonics:
            break;
    }
    return {0, kVoltageSignalCount - 1};
}

// Harmonic factors are judged by the value they keep, as the protocol's level tables show them:
// a record lists only the orders it measured, and one never listed keeps its nominal value.
bool HarmonicPassed(const KU& value, double multiplier) {
    KU kept = value;
    // The count is set on a copy, so the record still tells which factors were really measured.
    kept.count = 1;
    return kept.Passed(multiplier);
}

// Stops at the first factor that fails; a passing signal has had 39 orders in 3 phases, 117
// factors, judged.
bool HarmonicsPassed(const VerificationRecord& record, int signal, double multiplier) {
    for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
        for (int phase = 0; phase < kPhaseCount; ++phase) {
            if (!HarmonicPassed(record.HarmonicAt(phase, signal, order), multiplier)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

bool CheckApplies(SignalCheck check, int signal) {
    const SignalRange range = RangeOf(check);
    if (signal < range.first || signal > range.last) {
        return false;
    }
    // Within the voltage signals the page's rules say which of the always measured quantities
    // count; they agree with the ranges above.
    if (check == SignalCheck::Frequency || check == SignalCheck::Unbalance) {
        const VerdictRules rules = VerdictRulesOf(PlaceOfSignal(signal).page, signal);
        return check == SignalCheck::Frequency ? rules.frequency : rules.unbalance;
    }
    return true;
}

bool CheckPassed(const VerificationRecord& record, SignalCheck check, int signal,
                 VerificationKind kind) {
    // Besides passing what does not apply, this keeps the indexing below in bounds: the deviation,
    // frequency and unbalance arrays have 18 elements per phase or quantity, and signals 18 to 25
    // never reach them.
    if (!CheckApplies(check, signal)) {
        return true;
    }
    const double m = ToleranceMultiplierFor(kind);
    switch (check) {
        case SignalCheck::Deviation:
            return std::ranges::all_of(record.deviation,
                                       [&](const auto& phase) { return phase[signal].Passed(m); });
        case SignalCheck::Frequency:
            return record.frequency[signal].Passed(m);
        case SignalCheck::Unbalance:
            return record.k0u[signal].Passed(m) && record.k2u[signal].Passed(m);
        case SignalCheck::Harmonics:
            return HarmonicsPassed(record, signal, m);
        case SignalCheck::EventLevel:
            return record.EventLevel(signal).Passed(m);
        case SignalCheck::EventDuration:
            return record.EventDuration(signal).Passed(m);
    }
    return false;
}

bool SignalPassed(const VerificationRecord& record, int signal, VerificationKind kind) {
    // Needed because no check applies to a signal outside the programme, so each would answer true
    // and the signal would pass.
    if (signal < 0 || signal >= kSignalCount) {
        return false;
    }
    // For signal 20 only the event level and duration are really judged; the other four checks
    // answer true as not applicable.
    return std::ranges::all_of(
        kSignalChecks, [&](SignalCheck check) { return CheckPassed(record, check, signal, kind); });
}

bool EventPassed(const ValueBase& level, const ValueBase& duration, VerificationKind kind) {
    const double m = ToleranceMultiplierFor(kind);
    return level.Passed(m) && duration.Passed(m);
}

std::optional<ManualCheck> FirstFailedManualCheck(const StepResults& steps, VerificationKind kind) {
    if (!steps.inspectionConfirmed) {
        return ManualCheck::Inspection;
    }
    // A periodic verification ends here, so insulation, strength and input circuit results left at
    // their initial false do not count as failures.
    if (kind != VerificationKind::Primary) {
        return std::nullopt;
    }
    if (!steps.insulationOk) {
        return ManualCheck::Insulation;
    }
    if (!steps.strengthPassed) {
        return ManualCheck::Strength;
    }
    // Resistance and capacitance are reported as one check, so either failing is enough.
    if (!steps.inputResistanceOk || !steps.inputCapacitanceOk) {
        return ManualCheck::InputCircuits;
    }
    return std::nullopt;
}

VerificationVerdict::VerificationVerdict(const VerificationRecord& record,
                                         const SignalStateTable& states, const StepResults& steps,
                                         VerificationKind kind)
    : record_(record), steps_(steps), queries_(states), kind_(kind) {}

double VerificationVerdict::ToleranceMultiplier() const {
    return ToleranceMultiplierFor(kind_);
}

bool VerificationVerdict::Judged() const {
    return steps_.climateOk;
}

std::optional<ManualCheck> VerificationVerdict::FailedManualCheck() const {
    return FirstFailedManualCheck(steps_, kind_);
}

std::vector<int> VerificationVerdict::FailedSignals(SignalCheck check) const {
    const SignalRange range = RangeOf(check);
    std::vector<int> failed;
    for (int s = range.first; s <= range.last; ++s) {
        if (queries_.SignalTested(s) && !CheckPassed(record_, check, s, kind_)) {
            failed.push_back(s);
        }
    }
    return failed;
}

// Takes its own bounds because the event level's range, 18 to 25, covers two protocol groups: the
// dips ask for 18 to 22 and the overvoltages for 23 to 25.
bool VerificationVerdict::NoTestedFails(SignalCheck check, int first, int last) const {
    for (int s = first; s <= last; ++s) {
        if (queries_.SignalTested(s) && !CheckPassed(record_, check, s, kind_)) {
            return false;
        }
    }
    return true;
}

bool VerificationVerdict::DeviationGroupPassed() const {
    return FailedSignals(SignalCheck::Deviation).empty();
}

bool VerificationVerdict::FrequencyGroupPassed() const {
    return FailedSignals(SignalCheck::Frequency).empty();
}

bool VerificationVerdict::UnbalanceGroupPassed() const {
    return FailedSignals(SignalCheck::Unbalance).empty();
}

bool VerificationVerdict::DipGroupPassed() const {
    return NoTestedFails(SignalCheck::EventLevel, kFirstEventSignal, kLastDipSignal);
}

bool VerificationVerdict::OvervoltageGroupPassed() const {
    return NoTestedFails(SignalCheck::EventLevel, kLastDipSignal + 1, kSignalCount - 1);
}

bool VerificationVerdict::DurationGroupPassed() const {
    return FailedSignals(SignalCheck::EventDuration).empty();
}

// Looks through the harmonic factors of the tested signals for those with this nominal value; a
// level that no tested signal uses passes.
bool VerificationVerdict::HarmonicLevelPassed(double level) const {
    const double m = ToleranceMultiplier();
    for (int s = 0; s < kVoltageSignalCount; ++s) {
        if (!queries_.SignalTested(s)) {
            continue;
        }
        for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
            for (int phase = 0; phase < kPhaseCount; ++phase) {
                const KU& value = record_.HarmonicAt(phase, s, order);
                // Levels are copied from the programme, so exact comparison finds them.
                if (value.nominal == level && !HarmonicPassed(value, m)) {
                    return false;
                }
            }
        }
    }
    return true;
}

bool VerificationVerdict::Passed() const {
    // A climate out of norm or a failed manual check settles the verdict whatever the signals
    // show. FailedManualCheck holds a value exactly when a check failed.
    if (!Judged() || FailedManualCheck()) {
        return false;
    }
    // Untested signals never enter these lists, so only the tested ones can fail the verification.
    return std::ranges::all_of(kSignalChecks,
                               [this](SignalCheck check) { return FailedSignals(check).empty(); });
}

}  // namespace tesmar
