/*
 * Measures one voltage signal as a coroutine: it sets the recorder up, sums the blocks it reads
 * into sums_, and turns the sums into samples and a verdict. tick_ is both the progress and the
 * choice of block, for the request and for the sums alike, so it may advance only after a reply
 * has been added. A step that fails leaves tick_ alone, and the loop then repeats that same step.
 */
#include "tesmar/recorder/measurement_run.h"

#include "tesmar/core/verdict.h"
#include "tesmar/link/server_calls.h"
#include "tesmar/recorder/recorder_polling.h"

namespace tesmar {

namespace {

// Covers the same accumulators that Finish() adds samples to. One added there but not here would
// keep its samples from an earlier run.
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

// On a page of 3 items, item 0 leads to 1 and item 2 stays at 2.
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

Procedure::Body MeasurementRun::Run() {
    // The same object can be started again, so what the previous run left is cleared before the
    // mode switch, which may fail and end the run here.
    measuring_ = false;
    tick_ = 0;
    outcome_ = SignalState::NotTested;
    if (toSetupMode_ && !record_.simulator) {
        if (!(co_await Inner(*toSetupMode_)).Succeeded()) {
            co_return Step::Failure();
        }
    }
    measuring_ = true;
    ForEachAccumulator(record_, signal_, [](ValueBase& value) { value.Reset(); });
    // The sums outlive a run as well; without this a repeated run would add to the old ones.
    sums_ = {};
    co_await Pause(kTickInterval);
    if (record_.simulator) {
        // The sums are still zero here, which is where the zero samples come from; tick_ jumps to
        // the end so that Progress() shows a finished run.
        tick_ = kReadTicks;
        co_return Finish();
    }
    // Tick 0 prepares the recorder, ticks 1..60 read; a failed tick is done again.
    for (;;) {
        Reply reply;
        if (tick_ == 0) {
            LogIn login(recorder_);
            if (!(co_await Inner(login)).Succeeded()) {
                co_return Step::Failure();
            }
            const Request scheme = Write(kRegConnectionScheme, scheme_.connectionScheme);
            reply = co_await Send(recorder_, scheme);
            if (reply.Ok()) {
                // The voltage write gets a login of its own, as the scheme write did.
                LogIn again(recorder_);
                if (!(co_await Inner(again)).Succeeded()) {
                    co_return Step::Failure();
                }
                const Request voltage =
                    Write(kRegNominalVoltage, kVoltageSignals[signal_].nominalVoltageCode);
                reply = co_await Send(recorder_, voltage);
            }
            // The reply is the voltage write's, or the scheme write's if that one failed. In both
            // cases tick_ stays 0, so another attempt repeats the logins and both writes.
            if (reply.Ok()) {
                ++tick_;
                // The recorder settles on the new scheme and voltage, then the usual interval.
                co_await Pause(kSettle + kTickInterval);
                continue;
            }
        } else {
            const Request read = ReadBlock();
            reply = co_await Send(recorder_, read);
            if (reply.Ok()) {
                AddBlock(reply.values);
                // Tested before the increment, so the block of tick 60 is included and tick_ does
                // not go past 60.
                if (tick_ == kReadTicks) {
                    co_return Finish();
                }
                ++tick_;
                co_await Pause(kTickInterval);
                continue;
            }
        }
        // A busy reply is retried without a prompt and without counting as a tick, so the number
        // of reads per block stays right.
        if (IsBusyReply(reply.error)) {
            co_await Pause(kBusyRetry);
            continue;
        }
        const MessagePrompt failed{reply.ErrorText(), MessageIcon::None,
                                   MessageButtons::RetryCancel};
        // Giving up leaves outcome_ at NotTested and the accumulators empty, since the partial
        // sums have not been passed on.
        if (co_await Tell(recorder_, failed) != Answer::Retry) {
            co_return Step::Failure();
        }
        co_await Pause(kTickInterval);
    }
}

Request MeasurementRun::Write(int reg, std::int32_t value) const {
    RegisterArray values(1);
    values.Set(0, value);
    return Request::Registers(recorder_.Address(), kCodeWriteReadRegisters, reg, values);
}

Request MeasurementRun::ReadBlock() const {
    // Ticks 1, 2 and 3 give the harmonics of phases 0, 1 and 2, tick 4 gives the main block and
    // tick 5 starts over. Sixty ticks make 15 full rounds, which is what kReadsPerBlock relies on.
    const int block = tick_ % 4;
    const bool main = block == 0;
    const int reg = main ? kRegMainBlock : kRegHarmonicsPhases[block - 1];
    const int count = main ? kMainBlockCount : kHarmonicCount;
    return Request::Registers(recorder_.Address(), kCodeReadMeasurements, reg,
                              RegisterArray(static_cast<std::size_t>(count)));
}

void MeasurementRun::AddBlock(const RegisterArray& values) {
    // Must match the choice in ReadBlock(), or the words would be added to the wrong quantities.
    const int block = tick_ % 4;
    const bool main = block == 0;
    const auto word = [&values](int i) {
        return values.Get(static_cast<std::size_t>(i)) / kMeasuredValueScale;
    };
    if (main) {
        sums_.frequency += word(kMainWordFrequency);
        sums_.k0u += word(kMainWordK0u);
        sums_.k2u += word(kMainWordK2u);
        for (int phase = 0; phase < kPhaseCount; ++phase) {
            // The phase voltages lie in consecutive words, starting with phase A.
            sums_.voltage[phase] += word(kMainWordVoltageA + phase);
        }
    } else {
        for (int i = 0; i < kHarmonicCount; ++i) {
            // Blocks 1..3 become phase indexes 0..2, and word i belongs to harmonic order
            // kFirstHarmonicOrder + i, the offset Finish() takes off again.
            sums_.harmonic[block - 1][i] += word(i);
        }
    }
}

Step MeasurementRun::Finish() {
    // Fifteen readings of 50.0 add up to 750 and give a single sample of 50.0. The divisor is
    // fixed, so this is right only after all the ticks, or with zero sums.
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
    // The verdict is taken from the record, so the samples have to be in it first.
    outcome_ = Passed() ? SignalState::Passed : SignalState::Failed;
    return Step::Success();
}

bool MeasurementRun::Passed() const {
    return SignalPassed(record_, signal_, record_.kind);
}

}  // namespace tesmar
