#include "tesmar/registry/failed_checks.h"

#include <algorithm>
#include <array>
#include <functional>

#include "tesmar/core/record_queries.h"
#include "tesmar/protocol/harmonic_levels.h"
#include "tesmar/protocol/signal_ranges.h"
#include "tesmar/registry/kind_tolerances.h"

namespace tesmar {
namespace {

using namespace signal_ranges;

// The first failed manual check, which ends the verification.
std::vector<FailedCheck> FailedManualCheck(const ProtocolSources& sources) {
    const StepResults& steps = sources.steps;
    if (!steps.inspectionConfirmed) {
        return {{"внешний осмотр", {}}};
    }
    if (sources.record.kind != VerificationKind::Primary) {
        return {};
    }
    if (!steps.insulationOk) {
        return {{"сопротивление изоляции", {}}};
    }
    if (!steps.strengthPassed) {
        return {{"электрическая прочность изоляции", {}}};
    }
    if (!steps.inputResistanceOk || !steps.inputCapacitanceOk) {
        return {{"параметры входных цепей", {}}};
    }
    return {};
}

bool HarmonicsPassed(const VerificationRecord& record, int signal) {
    const std::array<int, 1> only = {signal};
    for (const double level : kHarmonicLevels) {
        const HarmonicLevelGroup group = GroupHarmonicLevel(record, level, only);
        if (group.AnyUsed() && !HarmonicLevelPassed(group)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::vector<FailedCheck> FailedChecks(const ProtocolSources& sources) {
    std::vector<FailedCheck> failed = FailedManualCheck(sources);
    if (!failed.empty()) {
        return failed;
    }
    const KindTolerances tolerances(sources.record.kind);
    const VerificationRecord& record = sources.record;
    const RecordQueries queries(record, sources.states);
    // A tested signal of [first, last] fails the check when `passes` says no.
    const auto check = [&](const char* name, int first, int last,
                           const std::function<bool(int)>& passes) {
        FailedCheck check{name, {}};
        for (int s = first; s <= last; ++s) {
            if (queries.SignalTested(s) && !passes(s)) {
                check.signals.push_back(s + 1);
            }
        }
        if (!check.signals.empty()) {
            failed.push_back(check);
        }
    };
    check("отклонение напряжения", 0, kVoltageSignalCount - 1, [&](int s) {
        return std::ranges::all_of(record.deviation,
                                   [s](const auto& phase) { return phase[s].Passed(); });
    });
    check("отклонение частоты", 0, kLastFrequencySignal,
          [&](int s) { return record.frequency[s].Passed(); });
    check("несимметрия напряжений", kFirstUnbalanceSignal, kVoltageSignalCount - 1,
          [&](int s) { return record.k0u[s].Passed() && record.k2u[s].Passed(); });
    check("гармонические составляющие напряжения", 0, kVoltageSignalCount - 1,
          [&](int s) { return HarmonicsPassed(record, s); });
    check("провалы и перенапряжения", kFirstEventSignal, kLastEventSignal,
          [&](int s) { return record.EventLevel(s).Passed() && record.EventDuration(s).Passed(); });
    return failed;
}

std::vector<int> UntestedSignals(const ProtocolSources& sources) {
    const RecordQueries queries(sources.record, sources.states);
    std::vector<int> untested;
    for (int s = 0; s < kSignalCount; ++s) {
        if (!queries.SignalTested(s)) {
            untested.push_back(s + 1);
        }
    }
    return untested;
}

std::string FailureReasons(const std::vector<FailedCheck>& checks) {
    std::string reasons = checks.size() == 1 ? "Не пройдена проверка: " : "Не пройдены проверки: ";
    for (std::size_t i = 0; i < checks.size(); ++i) {
        reasons += (i == 0 ? "" : "; ") + checks[i].name;
        const std::vector<int>& signals = checks[i].signals;
        for (std::size_t k = 0; k < signals.size(); ++k) {
            reasons += k > 0 ? ", " : signals.size() == 1 ? ", сигнал " : ", сигналы ";
            reasons += std::to_string(signals[k]);
        }
    }
    return reasons;
}

}  // namespace tesmar
