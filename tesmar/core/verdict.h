#pragma once

#include <optional>
#include <vector>

#include "tesmar/core/record_queries.h"
#include "tesmar/core/signal_state.h"
#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/measure/value_base.h"

// The one place where pass and fail are decided: of a signal, of a group of signals, of the
// manual checks and of the whole verification. Everything here is a pure function of the record,
// the signal states, the manual results and the kind of verification the caller names; the run,
// the protocol, the registry's reasons and the journal all ask here, so they cannot disagree.
namespace tesmar {

// The manual checks in the order they are made; the first that fails ends the verification.
enum class ManualCheck { Inspection, Insulation, Strength, InputCircuits };

// What decides a signal, quantity by quantity. Each applies to a range of signals only:
// deviation and harmonics to 0..17, frequency to 0..13, unbalance to 12..17, the event level
// (dip depth or overvoltage factor) and duration to 18..25.
enum class SignalCheck { Deviation, Frequency, Unbalance, Harmonics, EventLevel, EventDuration };

inline constexpr SignalCheck kSignalChecks[] = {
    SignalCheck::Deviation, SignalCheck::Frequency,  SignalCheck::Unbalance,
    SignalCheck::Harmonics, SignalCheck::EventLevel, SignalCheck::EventDuration,
};

bool CheckApplies(SignalCheck check, int signal);

// Whether the signal's results pass the check within the kind's tolerances; a check that does
// not apply to the signal passes. Every phase (and every harmonic order) must pass.
bool CheckPassed(const VerificationRecord& record, SignalCheck check, int signal,
                 VerificationKind kind);

// Every check that applies to the signal passes: the state its list item gets after a run.
// Signals outside 0..25 never pass.
bool SignalPassed(const VerificationRecord& record, int signal, VerificationKind kind);

// The verdict on one event item from its two results, wherever they were accumulated.
bool EventPassed(const ValueBase& level, const ValueBase& duration, VerificationKind kind);

// The first manual check that failed, of those the kind makes: a periodic verification makes
// the external inspection only.
std::optional<ManualCheck> FirstFailedManualCheck(const StepResults& steps, VerificationKind kind);

// The verdict on a whole verification. It refers to its sources, which must outlive it, and
// computes every answer from them when asked.
class VerificationVerdict {
public:
    VerificationVerdict(const VerificationRecord& record, const SignalStateTable& states,
                        const StepResults& steps, VerificationKind kind);

    VerificationKind Kind() const { return kind_; }
    // The tolerances' multiplier of the kind, as the tables show the tolerances.
    double ToleranceMultiplier() const;

    // What was tested (see RecordQueries).
    bool SignalTested(int signal) const { return queries_.SignalTested(signal); }
    bool GroupTested(SignalGroup group) const { return queries_.GroupTested(group); }

    // False when the climate was out of norm: then nothing was checked and the recorder has no
    // verdict at all (Passed() is false too).
    bool Judged() const;
    std::optional<ManualCheck> FailedManualCheck() const;

    // The tested signals (0-based, ascending) that fail the check. Untested signals are never
    // judged; a tested one without a sample fails.
    std::vector<int> FailedSignals(SignalCheck check) const;

    // The protocol's groups: none of their tested signals fails, so a group with nothing
    // tested passes.
    bool DeviationGroupPassed() const;    // phases A, B, C of signals 0..17
    bool FrequencyGroupPassed() const;    // signals 0..13
    bool UnbalanceGroupPassed() const;    // K0U and K2U of signals 12..17
    bool DipGroupPassed() const;          // depth of signals 18..22
    bool OvervoltageGroupPassed() const;  // factor of signals 23..25
    bool DurationGroupPassed() const;     // duration of signals 18..25
    // Every harmonic factor of a tested signal whose nominal value is `level` passes.
    bool HarmonicLevelPassed(double level) const;

    // Judged, no manual check failed and every tested signal passes every check.
    bool Passed() const;

private:
    bool NoTestedFails(SignalCheck check, int first, int last) const;

    const VerificationRecord& record_;
    const StepResults& steps_;
    RecordQueries queries_;
    VerificationKind kind_;
};

}  // namespace tesmar
