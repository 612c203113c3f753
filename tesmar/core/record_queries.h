#pragma once

#include "tesmar/core/signal_state.h"
#include "tesmar/core/verification_record.h"

namespace tesmar {

// Groups of signals as the protocol reports them.
enum class SignalGroup {
    DeviationAndHarmonics = 0,  // signals 0..17
    Frequency = 1,              // 0..13
    Unbalance = 2,              // 12..17
    Dips = 3,                   // 18..22
    Overvoltages = 4,           // 23..25
};

// What has been measured and whether it passed, from the record and the signal test states.
// A group passes when none of its tested signals fails; untested signals are skipped, so a
// group with nothing tested passes. A tested signal without a sample fails.
class RecordQueries {
public:
    RecordQueries(const VerificationRecord& record, const SignalStateTable& states);

    // Page shown and state other than "not tested"; any index outside 0..25 is untested.
    bool SignalTested(int signal) const;
    bool GroupTested(SignalGroup group) const;

    bool DeviationGroupPassed() const;    // phases A, B, C of signals 0..17
    bool FrequencyGroupPassed() const;    // signals 0..13
    bool UnbalanceGroupPassed() const;    // K0U and K2U of signals 12..17
    bool DipGroupPassed() const;          // signals 18..22
    bool OvervoltageGroupPassed() const;  // signals 23..25
    bool DurationGroupPassed() const;     // signals 18..25

private:
    const VerificationRecord& record_;
    const SignalStateTable& states_;
};

}  // namespace tesmar
