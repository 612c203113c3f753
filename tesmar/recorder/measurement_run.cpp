#include "tesmar/recorder/measurement_run.h"

#include "tesmar/link/server_calls.h"
#include "tesmar/measure/verdict_rules.h"
#include "tesmar/recorder/recorder_polling.h"

namespace tesmar {

namespace {

template <typename Each>
void ForEachAccumulator(VerificationRecord& record, int signal, Each each) {
    each(record.frequency[signal]);
    each(record.k0u[signal]);
    each(record.k2u[signal]);
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        each(record.deviation[phase][signal]);
        for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
            each(record.HarmonicAt(phase, signal, order));
        }
    }
}

}  // namespace

int ItemAfterRun(SignalPage page, int item) {
    return item + 1 < ItemCountOn(page) ? item + 1 : item;
}

MeasurementRun::MeasurementRun(RecorderSession& recorder, Clock& clock, VerificationRecord& record,
                               const MeasurementScheme& scheme, int signal, Procedure* toSetupMode)
    : recorder_(recorder),
      clock_(clock),
      record_(record),
      scheme_(scheme),
      signal_(signal),
      toSetupMode_(toSetupMode) {}

Step MeasurementRun::Start() {
    measuring_ = false;
    tick_ = 0;
    outcome_ = SignalState::NotTested;
    if (toSetupMode_ && !record_.simulator) {
        return AfterSetupMode(toSetupMode_->Start());
    }
    return BeginMeasuring();
}

Step MeasurementRun::Tick() {
    if (!measuring_) {
        return AfterSetupMode(toSetupMode_->Tick());
    }
    if (record_.simulator) {
        tick_ = kReadTicks;
        return Finish();
    }
    if (tick_ == 0) {
        return Prepare();
    }
    if (!ReadBlock()) {
        return AfterFailure();
    }
    if (tick_ == kReadTicks) {
        return Finish();
    }
    ++tick_;
    return Step::After(kTickInterval);
}

void MeasurementRun::Cancel() {
    if (!measuring_ && toSetupMode_) {
        toSetupMode_->Cancel();
    }
}

Step MeasurementRun::AfterSetupMode(Step step) {
    return step.Succeeded() ? BeginMeasuring() : step;
}

Step MeasurementRun::BeginMeasuring() {
    measuring_ = true;
    ForEachAccumulator(record_, signal_, [](ValueBase& value) { value.Reset(); });
    sums_ = {};
    return Step::After(kTickInterval);
}

Step MeasurementRun::Prepare() {
    if (!recorder_.LogIn()) {
        return Step::Failure();
    }
    if (!Write(kRegConnectionScheme, scheme_.connectionScheme)) {
        return AfterFailure();
    }
    if (!recorder_.LogIn()) {
        return Step::Failure();
    }
    if (!Write(kRegNominalVoltage, kVoltageSignals[signal_].nominalVoltageCode)) {
        return AfterFailure();
    }
    ++tick_;
    // The recorder settles on the new scheme and voltage, then the usual interval follows.
    return Step::After(kSettle + kTickInterval);
}

bool MeasurementRun::Write(int reg, std::int32_t value) {
    RegisterArray values(1);
    values.Set(0, value);
    return recorder_.Server().RegisterRequest(recorder_.Address(), kCodeWriteReadRegisters, reg, 1,
                                              values) != 0;
}

bool MeasurementRun::ReadBlock() {
    const int block = tick_ % 4;
    const bool main = block == 0;
    const int reg = main ? kRegMainBlock : kRegHarmonicsPhases[block - 1];
    const int count = main ? kMainBlockCount : kHarmonicCount;
    RegisterArray values(static_cast<std::size_t>(count));
    if (!recorder_.Server().RegisterRequest(recorder_.Address(), kCodeReadMeasurements, reg, count,
                                            values)) {
        return false;
    }
    const auto word = [&values](int i) {
        return values.Get(static_cast<std::size_t>(i)) / kMeasuredValueScale;
    };
    if (main) {
        sums_.frequency += word(kMainWordFrequency);
        sums_.k0u += word(kMainWordK0u);
        sums_.k2u += word(kMainWordK2u);
        for (int phase = 0; phase < kPhaseCount; ++phase) {
            sums_.voltage[phase] += word(kMainWordVoltageA + phase);
        }
    } else {
        for (int i = 0; i < kHarmonicCount; ++i) {
            sums_.harmonic[block - 1][i] += word(i);
        }
    }
    return true;
}

Step MeasurementRun::AfterFailure() {
    const LinkError error = recorder_.Server().LastError();
    if (IsBusyReply(error)) {
        return Step::After(kBusyRetry);
    }
    const Answer answer = recorder_.Prompts().Message(LinkErrorText(error), MessageIcon::None,
                                                      MessageButtons::RetryCancel);
    return answer == Answer::Retry ? Step::After(kTickInterval) : Step::Failure();
}

Step MeasurementRun::Finish() {
    const auto mean = [](double sum) { return sum / kReadsPerBlock; };
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        record_.deviation[phase][signal_].AddSample(mean(sums_.voltage[phase]));
    }
    record_.frequency[signal_].AddSample(mean(sums_.frequency));
    record_.k0u[signal_].AddSample(mean(sums_.k0u));
    record_.k2u[signal_].AddSample(mean(sums_.k2u));
    for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
        for (int phase = 0; phase < kPhaseCount; ++phase) {
            record_.HarmonicAt(phase, signal_, order)
                .AddSample(mean(sums_.harmonic[phase][order - kFirstHarmonicOrder]));
        }
    }
    outcome_ = Passed() ? SignalState::Passed : SignalState::Failed;
    return Step::Success();
}

bool MeasurementRun::Passed() const {
    const VerdictRules rules = VerdictRulesOf(scheme_.page, signal_);
    bool passed = true;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        passed = passed && record_.deviation[phase][signal_].Passed();
        for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
            passed = passed && record_.HarmonicAt(phase, signal_, order).Passed();
        }
    }
    if (rules.frequency) {
        passed = passed && record_.frequency[signal_].Passed();
    }
    if (rules.unbalance) {
        passed = passed && record_.k0u[signal_].Passed() && record_.k2u[signal_].Passed();
    }
    return passed;
}

}  // namespace tesmar
