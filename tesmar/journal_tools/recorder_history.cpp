/*
 * Turns the records stored in the journal into points that show how close a recorder came to its
 * limits. RecorderHistory lists the recorder's entries, reads each again by its id and hands the
 * record's text to LargestShares, which parses it and divides the errors of the tested signals by
 * their tolerances. For each check group the largest ratio is kept. A record that cannot be parsed
 * costs its point the shares but not its place in the history, while an error of the journal
 * itself goes on to the caller.
 */
#include "tesmar/journal_tools/recorder_history.h"

#include <algorithm>
#include <cmath>

#include "tesmar/core/record_queries.h"
#include "tesmar/core/verdict.h"
#include "tesmar/protocol/record_file.h"

namespace tesmar {

namespace {

// The group a signal's check counts in: events are split by their kind as the protocol does.
HistoryGroup GroupOf(SignalCheck check, int signal) {
    switch (check) {
        case SignalCheck::Deviation:
            return HistoryGroup::Deviation;
        case SignalCheck::Frequency:
            return HistoryGroup::Frequency;
        case SignalCheck::Unbalance:
            return HistoryGroup::Unbalance;
        case SignalCheck::Harmonics:
            return HistoryGroup::Harmonics;
        case SignalCheck::EventLevel:
            // Dips come first among the event signals, so the number alone decides. Were the first
            // event signal 10 and the dips 3, signals 10 to 12 would count as dips and 13 onward
            // as overvoltages.
            return signal < kFirstEventSignal + kDipCount ? HistoryGroup::Dips
                                                          : HistoryGroup::Overvoltages;
        case SignalCheck::EventDuration:
            return HistoryGroup::Durations;
    }
    // Reached only by a value that matches no case above; the function must still return
    // something.
    return HistoryGroup::Deviation;
}

}  // namespace

std::array<std::optional<double>, kHistoryGroupCount> LargestShares(const std::string& record,
                                                                    VerificationKind kind) {
    const RecordFile file = ParseRecordFile(record);
    const RecordQueries queries(file.states);
    // The kind scales each tolerance, so the record has to come with the kind of its own entry, or
    // the shares would be measured against another limit.
    const double multiplier = ToleranceMultiplierFor(kind);
    std::array<std::optional<double>, kHistoryGroupCount> shares{};
    const auto add = [&](HistoryGroup group, const ValueBase& value, bool measured) {
        const double tolerance = value.Tolerance(multiplier);
        // Written as a negation so that a NaN tolerance is turned away too; the division below
        // then has a divisor above zero.
        if (!measured || !(tolerance > 0)) {
            return;
        }
        // The sign is dropped: an error of -0.3 against a tolerance of 0.5 gives 0.6, just as +0.3
        // does.
        const double share = std::abs(value.Error()) / tolerance;
        auto& largest = shares[static_cast<std::size_t>(group)];
        // The first value of a group is compared with 0.0, so a faultless measurement gives 0.0,
        // which differs from the empty share of a group without measurements. After 0.6, a share
        // of 0.4 changes nothing.
        largest = std::max(largest.value_or(0.0), share);
    };
    for (int signal = 0; signal < kSignalCount; ++signal) {
        if (!queries.SignalTested(signal)) {
            continue;
        }
        for (const SignalCheck check : kSignalChecks) {
            if (!CheckApplies(check, signal)) {
                continue;
            }
            const HistoryGroup group = GroupOf(check, signal);
            const VerificationRecord& r = file.record;
            switch (check) {
                case SignalCheck::Deviation:
                    for (const auto& phase : r.deviation) {
                        add(group, phase[signal], phase[signal].count > 0);
                    }
                    break;
                case SignalCheck::Frequency:
                    add(group, r.frequency[signal], r.frequency[signal].count > 0);
                    break;
                case SignalCheck::Unbalance:
                    // Both factors count in one group, so the worse of the two sets its share.
                    add(group, r.k0u[signal], r.k0u[signal].count > 0);
                    add(group, r.k2u[signal], r.k2u[signal].count > 0);
                    break;
                case SignalCheck::Harmonics:
                    // A harmonic factor counts by the value it keeps, as its verdict does.
                    for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
                        for (int phase = 0; phase < kPhaseCount; ++phase) {
                            add(group, r.HarmonicAt(phase, signal, order), true);
                        }
                    }
                    break;
                case SignalCheck::EventLevel:
                    add(group, r.EventLevel(signal), r.EventLevel(signal).count > 0);
                    break;
                case SignalCheck::EventDuration:
                    add(group, r.EventDuration(signal), r.EventDuration(signal).count > 0);
                    break;
            }
        }
    }
    return shares;
}

std::vector<HistoryPoint> RecorderHistory(const Journal& journal, int serialNumber) {
    std::vector<HistoryPoint> points;
    for (const JournalEntry& listed :
         journal.Find({.serialNumber = std::to_string(serialNumber)})) {
        HistoryPoint point{listed.id, listed.verifiedAt, listed.verdict, {}};
        // An entry that is gone by this second read keeps its point, with empty shares.
        if (const std::optional<JournalEntry> entry = journal.Get(listed.id)) {
            try {
                // When this throws, nothing has been assigned yet and the shares stay empty.
                point.share = LargestShares(entry->record, entry->kind);
            } catch (const RecordFileError&) {
            }
        }
        points.push_back(std::move(point));
    }
    return points;
}

}  // namespace tesmar
