/*
 * Collects the reasons a recorder failed and words them as one text. FailedChecks asks the verdict
 * for the failed signals of each check, leaves out checks with none and shifts the numbers to
 * start from 1; FailureReasons then joins the list it is given. UntestedSignals works apart from
 * the verdict and looks only at sources.states.
 */
#include "tesmar/registry/failed_checks.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "tesmar/core/record_queries.h"
#include "tesmar/core/verdict.h"

namespace tesmar {
namespace {

const char* ManualCheckName(ManualCheck check) {
    // There is no default case, so a compiler can warn when a new enumerator has no name here.
    switch (check) {
        case ManualCheck::Inspection:
            return "внешний осмотр";
        case ManualCheck::Insulation:
            return "сопротивление изоляции";
        case ManualCheck::Strength:
            return "электрическая прочность изоляции";
        case ManualCheck::InputCircuits:
            return "параметры входных цепей";
    }
    return "";
}

// Numbered from 1, as the protocol numbers them.
std::vector<int> Numbered(std::vector<int> signals) {
    for (int& s : signals) {
        s += 1;
    }
    return signals;
}

}  // namespace

std::vector<FailedCheck> FailedChecks(const ProtocolSources& sources) {
    const VerificationVerdict verdict(sources.record, sources.states, sources.steps,
                                      sources.record.kind);
    if (const std::optional<ManualCheck> manual = verdict.FailedManualCheck()) {
        return {{ManualCheckName(*manual), {}}};
    }
    std::vector<FailedCheck> failed;
    // The order of the calls to add is the order in which the reasons appear.
    const auto add = [&](const char* name, std::vector<int> signals) {
        if (!signals.empty()) {
            failed.push_back({name, Numbered(std::move(signals))});
        }
    };
    add("отклонение напряжения", verdict.FailedSignals(SignalCheck::Deviation));
    add("отклонение частоты", verdict.FailedSignals(SignalCheck::Frequency));
    add("несимметрия напряжений", verdict.FailedSignals(SignalCheck::Unbalance));
    add("гармонические составляющие напряжения", verdict.FailedSignals(SignalCheck::Harmonics));
    // The registry names the depth or factor and the duration of an event as one check.
    std::vector<int> events = verdict.FailedSignals(SignalCheck::EventLevel);
    std::ranges::copy(verdict.FailedSignals(SignalCheck::EventDuration),
                      std::back_inserter(events));
    // unique drops only equal neighbours, so the sort must come first: levels {19, 22} with
    // durations {19} become {19, 19, 22}, then {19, 22}, reported as signals 20 and 23.
    std::ranges::sort(events);
    const auto [first, last] = std::ranges::unique(events);
    events.erase(first, last);
    add("провалы и перенапряжения", std::move(events));
    return failed;
}

std::vector<int> UntestedSignals(const ProtocolSources& sources) {
    const RecordQueries queries(sources.states);
    std::vector<int> untested;
    for (int s = 0; s < kSignalCount; ++s) {
        if (!queries.SignalTested(s)) {
            untested.push_back(s + 1);
        }
    }
    return untested;
}

std::string FailureReasons(const std::vector<FailedCheck>& checks) {
    // The singular opening is for exactly one check; an empty list gives the plural opening with
    // nothing after it.
    std::string reasons = checks.size() == 1 ? "Не пройдена проверка: " : "Не пройдены проверки: ";
    for (std::size_t i = 0; i < checks.size(); ++i) {
        reasons += (i == 0 ? "" : "; ") + checks[i].name;
        const std::vector<int>& signals = checks[i].signals;
        for (std::size_t k = 0; k < signals.size(); ++k) {
            // Only the first number is led by the word for signal, singular or plural; later ones
            // get a comma. A check without signals stays a bare name.
            reasons += k > 0 ? ", " : signals.size() == 1 ? ", сигнал " : ", сигналы ";
            reasons += std::to_string(signals[k]);
        }
    }
    return reasons;
}

}  // namespace tesmar
