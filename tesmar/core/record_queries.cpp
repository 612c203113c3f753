/*
 * Answers whether a signal, or at least one signal of a protocol group, has been tested. A signal
 * number is turned into its page and list item, and the state table is read afresh on each call.
 * The table is held by reference, so it must outlive the object, and later state changes show in
 * the next answer.
 */
#include "tesmar/core/record_queries.h"

namespace tesmar {

namespace {
struct SignalRange {
    int first;
    int last;  // inclusive
};

constexpr SignalRange kVoltageRange{0, 17};
constexpr SignalRange kFrequencyRange{0, 13};
// Signals 12 and 13 also lie in the frequency range, so testing either makes both groups count as
// tested.
constexpr SignalRange kUnbalanceRange{12, 17};
constexpr SignalRange kDipRange{18, 22};
constexpr SignalRange kOvervoltageRange{23, 25};

SignalRange RangeOf(SignalGroup group) {
    switch (group) {
        case SignalGroup::Frequency:
            return kFrequencyRange;
        case SignalGroup::Unbalance:
            return kUnbalanceRange;
        case SignalGroup::Dips:
            return kDipRange;
        case SignalGroup::Overvoltages:
            return kOvervoltageRange;
        default:
            return kVoltageRange;
    }
}
}  // namespace

RecordQueries::RecordQueries(const SignalStateTable& states) : states_(states) {}

bool RecordQueries::SignalTested(int signal) const {
    if (signal < 0 || signal >= kSignalCount) {
        return false;
    }
    const SignalPlace place = PlaceOfSignal(signal);
    return states_.PageShown(place.page) &&
           states_.ItemState(place.page, place.item) != SignalState::NotTested;
}

bool RecordQueries::GroupTested(SignalGroup group) const {
    const SignalRange range = RangeOf(group);
    for (int s = range.first; s <= range.last; ++s) {
        if (SignalTested(s)) {
            return true;
        }
    }
    return false;
}

}  // namespace tesmar
