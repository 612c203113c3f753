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

// What has been tested, from the signal test states; whether it passed is the verdict's
// (tesmar/core/verdict.h).
class RecordQueries {
public:
    explicit RecordQueries(const SignalStateTable& states);

    // Page shown and state other than "not tested"; any index outside 0..25 is untested.
    bool SignalTested(int signal) const;
    bool GroupTested(SignalGroup group) const;

private:
    const SignalStateTable& states_;
};

}  // namespace tesmar
