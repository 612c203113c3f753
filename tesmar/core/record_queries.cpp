#include "tesmar/core/record_queries.h"

namespace tesmar {

namespace {
struct SignalRange {
    int first;
    int last;  // inclusive
};

constexpr SignalRange kVoltageRange{0, 17};
constexpr SignalRange kFrequencyRange{0, 13};
constexpr SignalRange kUnbalanceRange{12, 17};
constexpr SignalRange kDipRange{18, 22};
constexpr SignalRange kOvervoltageRange{23, 25};
constexpr SignalRange kEventRange{18, 25};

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

RecordQueries::RecordQueries(const VerificationRecord& record, const SignalStateTable& states)
    : record_(record), states_(states) {}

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

namespace {
template <typename Passes>
bool EveryTestedPasses(const RecordQueries& queries, SignalRange range, Passes passes) {
    for (int s = range.first; s <= range.last; ++s) {
        if (queries.SignalTested(s) && !passes(s)) {
            return false;
        }
    }
    return true;
}
}  // namespace

bool RecordQueries::DeviationGroupPassed() const {
    return EveryTestedPasses(*this, kVoltageRange, [this](int s) {
        for (const auto& phase : record_.deviation) {
            if (!phase[s].Passed()) {
                return false;
            }
        }
        return true;
    });
}

bool RecordQueries::FrequencyGroupPassed() const {
    return EveryTestedPasses(*this, kFrequencyRange,
                             [this](int s) { return record_.frequency[s].Passed(); });
}

bool RecordQueries::UnbalanceGroupPassed() const {
    return EveryTestedPasses(*this, kUnbalanceRange, [this](int s) {
        return record_.k0u[s].Passed() && record_.k2u[s].Passed();
    });
}

bool RecordQueries::DipGroupPassed() const {
    return EveryTestedPasses(*this, kDipRange,
                             [this](int s) { return record_.EventLevel(s).Passed(); });
}

bool RecordQueries::OvervoltageGroupPassed() const {
    return EveryTestedPasses(*this, kOvervoltageRange,
                             [this](int s) { return record_.EventLevel(s).Passed(); });
}

bool RecordQueries::DurationGroupPassed() const {
    return EveryTestedPasses(*this, kEventRange,
                             [this](int s) { return record_.EventDuration(s).Passed(); });
}

}  // namespace tesmar
