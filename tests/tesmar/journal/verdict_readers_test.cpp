// Every reader of a verification's verdict says the same on the same record: the verdict itself,
// the list items a run leaves, the protocol's conclusions and closing line, the registry's
// reasons and the journal's entry. Each reader judges for the kind it is given; another kind
// chosen meanwhile (the wizard's intro page, a record of the other kind judged in between) must
// not reach it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tesmar/checks/manual_checks.h"
#include "tesmar/core/verdict.h"
#include "tesmar/journal/finished_verification.h"
#include "tesmar/measure/tolerance_multiplier.h"
#include "tesmar/protocol/protocol_document.h"
#include "tesmar/protocol/record_file.h"
#include "tesmar/registry/failed_checks.h"

namespace tesmar {
namespace {

// Indexed by static_cast<int>(kind) in the tests below, so the two kinds must keep the values 0
// and 1.
constexpr VerificationKind kKinds[] = {VerificationKind::Primary, VerificationKind::Periodic};

const char* Name(VerificationKind kind) {
    return kind == VerificationKind::Primary ? "primary" : "periodic";
}

// One verification as the readers take it. The record sits behind an owning pointer, so a
// Verification can be moved but not copied; code that wants to change the record without touching
// the original copies *record, as Read does.
struct Verification {
    std::unique_ptr<VerificationRecord> record = std::make_unique<VerificationRecord>();
    StepResults steps;
    SignalStateTable states;
    LocalTime time{2026, 12, 15, 9, 5, 0};
};

// A sample `spread` normal (periodic) tolerances away from the nominal value, either side.
void AddSample(ValueBase& value, double spread) {
    // The error is in percent for a relative value and in the value's own unit otherwise. With a
    // nominal of 200 and a relative tolerance of 2, a spread of 0.5 gives an error of 1 % and a
    // sample of 202; a spread of -0.5 gives 198.
    const double error = spread * value.Tolerance(kPeriodicToleranceMultiplier);
    value.AddSample(value.IsRelative() ? value.nominal * (1 + error / 100) : value.nominal + error);
}

// Visits the values by which a signal is judged, in a fixed order. Generate draws random numbers
// inside the callback, so reordering the visits changes every verification generated after that
// point, even with the same seed.
template <typename Each>
void ForEachValueOf(VerificationRecord& r, int signal, Each each) {
    // Event signals (dips and overvoltages) have only a level and a duration; the steady-state
    // values below belong to the voltage signals.
    if (signal >= kFirstEventSignal) {
        each(r.EventLevel(signal));
        each(r.EventDuration(signal));
        return;
    }
    each(r.frequency[signal]);
    each(r.k0u[signal]);
    each(r.k2u[signal]);
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        each(r.deviation[phase][signal]);
        for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
            each(r.HarmonicAt(phase, signal, order));
        }
    }
}

// Mostly within the primary tolerances; some values between the primary and the periodic ones
// (where the kinds disagree), a few beyond both, now and then a tested signal with no sample.
Verification Generate(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Each call consumes one draw from the shared generator. The draw lies in [0, 1), so chance(0)
    // is never true and chance(1) always is.
    const auto chance = [&](double p) { return unit(random) < p; };
    Verification v;
    v.record->kind = chance(0.5) ? VerificationKind::Primary : VerificationKind::Periodic;
    // The remainder is 0 to 99998, so the serial number runs from 1 to 99999 and is never zero.
    v.record->serialNumber = 1 + static_cast<int>(random() % 99999);
    v.steps.climateOk = chance(0.95);
    v.steps.inspectionConfirmed = chance(0.93);
    v.steps.insulationOk = chance(0.93);
    v.steps.strengthPassed = chance(0.93);
    v.steps.inputResistanceOk = chance(0.95);
    v.steps.inputCapacitanceOk = chance(0.95);
    for (const SignalPage page : {SignalPage::Triangle, SignalPage::Star, SignalPage::Dips}) {
        v.states.SetShown(page, chance(0.85));
    }
    // A larger number means more strays, in spite of the name. One draw for the whole verification
    // makes some nearly faultless and others likely to fail, so both outcomes turn up among the
    // generated ones.
    const double quality = unit(random);  // how often a value strays, for this verification
    for (int s = 0; s < kSignalCount; ++s) {
        // A skipped signal gets neither samples nor a state.
        if (!chance(0.6)) {
            continue;
        }
        // One chosen signal in a hundred gets no samples, but its state is still set below, which
        // gives the readers a signal that was run and measured nothing.
        if (!chance(0.01)) {
            ForEachValueOf(*v.record, s, [&](ValueBase& value) {
                const double roll = unit(random);
                // The thresholds are nested, so the smaller one must come first. With quality 0.5,
                // a roll under 0.001 reaches 1.3 tolerances, one from 0.001 up to 0.005 reaches
                // 0.95, and the rest stay within 0.75, which both kinds accept. The odds are this
                // small because a voltage signal has many harmonics and one stray value fails it.
                const double reach = roll < quality * 0.002  ? 1.3
                                     : roll < quality * 0.01 ? 0.95
                                                             : 0.75;
                // Spreads the sample evenly over -reach to +reach, so a long reach only permits a
                // stray value: with reach 1.3, a draw of 0.95 gives 1.17 tolerances, but a draw of
                // 0.5 gives the nominal value.
                AddSample(value, (2 * unit(random) - 1) * reach);
            });
        }
        // The state the run (or the dips page's read) leaves, judged for the record's kind.
        v.states.SetState(s, SignalPassed(*v.record, s, v.record->kind) ? SignalState::Passed
                                                                        : SignalState::Failed);
    }
    return v;
}

// Resumes one character after each match, so overlapping matches count separately: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Tells whether a harmonic level was set on at least one tested signal; FailedConclusions expects
// no conclusion for a level that was not. The comparison is exact, so pass a level taken from
// kHarmonicLevels, not one computed with rounding.
bool AnyTestedSignalHasLevel(const VerificationVerdict& verdict, double level) {
    for (int s = 0; s < kVoltageSignalCount; ++s) {
        for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
            if (verdict.SignalTested(s) && NominalHarmonicFactor(s, order) == level) {
                return true;
            }
        }
    }
    return false;
}

// The failed conclusions the protocol must show, from the verdict alone.
std::size_t FailedConclusions(const VerificationVerdict& verdict) {
    if (verdict.FailedManualCheck()) {
        return 1;  // the first failed manual check ends the protocol's checks
    }
    std::size_t failed = 0;
    // Adds one only for a conclusion that is both shown and failed. A group left out of the
    // protocol adds nothing, whatever its Passed method says.
    const auto count = [&](bool shown, bool passed) { failed += shown && !passed ? 1 : 0; };
    const bool voltage = verdict.GroupTested(SignalGroup::DeviationAndHarmonics);
    count(voltage, verdict.DeviationGroupPassed());
    // The frequency conclusion depends on the voltage group as well: without tested deviation and
    // harmonics it is not expected at all.
    count(voltage && verdict.GroupTested(SignalGroup::Frequency), verdict.FrequencyGroupPassed());
    count(verdict.GroupTested(SignalGroup::Unbalance), verdict.UnbalanceGroupPassed());
    // Every harmonic level has a conclusion of its own, so two failed levels add two.
    for (const double level : kHarmonicLevels) {
        count(voltage && AnyTestedSignalHasLevel(verdict, level),
              verdict.HarmonicLevelPassed(level));
    }
    const bool dips = verdict.GroupTested(SignalGroup::Dips);
    const bool overvoltages = verdict.GroupTested(SignalGroup::Overvoltages);
    count(dips, verdict.DipGroupPassed());
    count(overvoltages, verdict.OvervoltageGroupPassed());
    // Dips and overvoltages share one conclusion on durations, apart from their conclusions on
    // level. A dip that is out only in depth therefore adds one failed conclusion, not two.
    count(dips || overvoltages, verdict.DurationGroupPassed());
    return failed;
}

// Paired by index with voltageChecks in ReasonsOf, so both lists must change together. The texts
// are compared exactly with the registry's.
const char* const kCheckNames[] = {"отклонение напряжения", "отклонение частоты",
                                   "несимметрия напряжений",
                                   "гармонические составляющие напряжения"};

// The registry's reasons, rebuilt from the verdict's failed signals.
std::vector<FailedCheck> ReasonsOf(const VerificationVerdict& verdict,
                                   const VerificationRecord& record) {
    // A failed manual check is the only reason given and names no signals, even if signals failed
    // too.
    if (const std::optional<ManualCheck> manual = verdict.FailedManualCheck()) {
        // Indexed by the numeric value of ManualCheck, so the order here must follow the
        // enumeration.
        const char* const names[] = {"внешний осмотр", "сопротивление изоляции",
                                     "электрическая прочность изоляции", "параметры входных цепей"};
        return {{names[static_cast<int>(*manual)], {}}};
    }
    std::vector<FailedCheck> reasons;
    const SignalCheck voltageChecks[] = {SignalCheck::Deviation, SignalCheck::Frequency,
                                         SignalCheck::Unbalance, SignalCheck::Harmonics};
    for (std::size_t i = 0; i < std::size(voltageChecks); ++i) {
        FailedCheck check{kCheckNames[i], {}};
        for (const int s : verdict.FailedSignals(voltageChecks[i])) {
            // Reasons number the signals from 1, while the code counts from 0: signal 3 is
            // reported as 4.
            check.signals.push_back(s + 1);
        }
        // A check without failed signals leaves no reason, so an empty result means that nothing
        // failed.
        if (!check.signals.empty()) {
            reasons.push_back(check);
        }
    }
    // Dips and overvoltages go into one common reason. They are judged again from the record by
    // the verdict's kind, because the record passed in may carry the other kind.
    FailedCheck events{"провалы и перенапряжения", {}};
    for (int s = kFirstEventSignal; s < kSignalCount; ++s) {
        if (verdict.SignalTested(s) && !SignalPassed(record, s, verdict.Kind())) {
            events.signals.push_back(s + 1);
        }
    }
    if (!events.signals.empty()) {
        reasons.push_back(events);
    }
    return reasons;
}

// What the readers answered about one record for one kind. The registry is asked only if the
// verification is judged, so an empty list means a pass only together with judged.
struct Readers {
    bool judged = false;
    bool verdict = false;
    bool itemsAllPassed = false;
    bool protocolConforms = false;
    std::size_t protocolFailedConclusions = 0;
    std::vector<FailedCheck> registry;
    Verdict journal = Verdict::NoResult;            // from the record file written down
    Verdict journalFromMemory = Verdict::NoResult;  // from the verification in memory
};

// `other` is judged for the other kind, and the wizard's intro page chooses the other kind,
// before each reader is asked: neither may reach it.
Readers Read(const Verification& v, VerificationKind kind, const Verification& other) {
    // A copy, because the kind is overwritten next and the caller reads the same verification
    // again for the other kind.
    VerificationRecord record = *v.record;
    record.kind = kind;
    const VerificationKind otherKind =
        kind == VerificationKind::Primary ? VerificationKind::Periodic : VerificationKind::Primary;
    VerificationRecord otherRecord = *other.record;
    otherRecord.kind = otherKind;
    VerificationRecord wizard;
    // The results are dropped on purpose. The calls matter only for what they might leave behind:
    // a reader that took its kind from shared state instead of its arguments would now answer for
    // the wrong one.
    const auto disturb = [&] {
        ChooseKind(wizard, otherKind == VerificationKind::Primary ? 0 : 1);
        FailedChecks({otherRecord, other.steps, other.states});
        ProtocolDocument({otherRecord, other.steps, other.states}, ProtocolForm::Final, other.time);
    };

    Readers r;
    // Repeated before each reader and not done once, since a reader in between could itself put
    // the right kind back and hide the fault of the next one.
    disturb();
    const VerificationVerdict verdict(record, v.states, v.steps, kind);
    r.judged = verdict.Judged();
    r.verdict = verdict.Passed();
    r.itemsAllPassed = true;
    // Signals that were not tested do not count, so with nothing tested this stays true.
    for (int s = 0; s < kSignalCount; ++s) {
        r.itemsAllPassed =
            r.itemsAllPassed && (!verdict.SignalTested(s) || SignalPassed(record, s, record.kind));
    }
    disturb();
    const std::string protocol =
        ProtocolDocument({record, v.steps, v.states}, ProtocolForm::Final, v.time);
    // The blanks in brackets come directly before the verb, so the negative sentence, with its
    // "не" in between, does not match. Exactly one match is required; a repeated closing line
    // would count as not conforming.
    r.protocolConforms = Count(protocol,
                               "(&nbsp;&nbsp;&nbsp;&nbsp;) соответствуют требованиям ТУ "
                               "3319") == 1;
    // The leading ">" and the line end tie the match to a whole conclusion, so the same words
    // inside a longer sentence are not counted.
    r.protocolFailedConclusions = Count(protocol, ">не соответствуют требованиям ТУ\r\n");
    disturb();
    if (r.judged) {
        r.registry = FailedChecks({record, v.steps, v.states});
    }
    disturb();
    // Goes by way of the record file's text, so the kind and everything the verdict rests on must
    // survive being written and read back.
    r.journal = FinishedVerification(RecordFileText(record, v.steps, v.states, v.time), "protocol",
                                     "protocol.htm", {"bench-1", "ivanov"})
                    .verdict;
    disturb();
    r.journalFromMemory = JournalVerdict(record, v.states, v.steps);
    return r;
}

TEST(VerdictReaders, EveryReaderSaysTheSameForEveryKindOnGeneratedVerifications) {
    // The fixed seed repeats the same verifications on every run. The distribution's algorithm is
    // left to the standard library, so another library may generate others; the counts at the end
    // are therefore lower bounds, not exact numbers.
    std::mt19937 random(20261218);
    std::vector<Verification> generated;
    for (int i = 0; i < 150; ++i) {
        generated.push_back(Generate(random));
    }
    int outcomes[2][2] = {};  // [kind][passed]
    int kindsDisagree = 0;
    for (std::size_t i = 0; i < generated.size(); ++i) {
        const Verification& v = generated[i];
        // The next verification plays the disturbing one, and the last wraps round to the first,
        // so all must be generated before the loop starts.
        const Verification& other = generated[(i + 1) % generated.size()];
        bool passedFor[2] = {};
        for (const VerificationKind kind : kKinds) {
            SCOPED_TRACE(::testing::Message() << "verification " << i << ", " << Name(kind));
            const Readers r = Read(v, kind, other);
            // Built with the kind under test while the record may carry the other one: the
            // argument has to win.
            const VerificationVerdict verdict(*v.record, v.states, v.steps, kind);
            passedFor[static_cast<int>(kind)] = r.verdict;
            ++outcomes[static_cast<int>(kind)][r.verdict ? 1 : 0];

            EXPECT_EQ(r.journalFromMemory, r.journal);
            EXPECT_EQ(r.journal, !r.judged   ? Verdict::NoResult
                                 : r.verdict ? Verdict::Passed
                                             : Verdict::Failed);
            // Without a judgement there are no conclusions or reasons to compare. Such a
            // verification has already been counted among those not passed in outcomes.
            if (!r.judged) {
                EXPECT_FALSE(r.verdict);
                EXPECT_FALSE(r.protocolConforms);
                continue;
            }
            EXPECT_EQ(r.protocolConforms, r.verdict);
            EXPECT_EQ(r.protocolFailedConclusions, FailedConclusions(verdict));
            EXPECT_EQ(r.registry.empty(), r.verdict);
            EXPECT_EQ(r.registry, ReasonsOf(verdict, *v.record));
            // A failed manual check fails the verdict although every signal may be within
            // tolerance, so the two agree only without one.
            if (!verdict.FailedManualCheck()) {
                EXPECT_EQ(r.itemsAllPassed, r.verdict);
            }
            // The states were set for the record's own kind. A value at 0.9 tolerances leaves a
            // Passed item in a periodic record, which says nothing about the primary verdict.
            if (kind == v.record->kind && !verdict.FailedManualCheck()) {
                // The list items the runs left for the record's kind: all green exactly when
                // the protocol concludes that the recorder conforms.
                bool green = true;
                for (int s = 0; s < kSignalCount; ++s) {
                    const SignalPlace place = PlaceOfSignal(s);
                    green = green &&
                            (!verdict.SignalTested(s) ||
                             v.states.ItemState(place.page, place.item) == SignalState::Passed);
                }
                EXPECT_EQ(green, r.protocolConforms);
            }
        }
        // Tolerances can make the kinds differ in one direction only: whatever passes as primary
        // passes as periodic too.
        if (generated[i].steps.climateOk && passedFor[0] != passedFor[1]) {
            ++kindsDisagree;
            EXPECT_FALSE(passedFor[0]) << "a primary verification is the stricter, " << i;
        }
    }
    // The generated verifications reach every outcome, and the kinds do decide some of them.
    for (const auto& kind : outcomes) {
        // Keeps the comparisons above from becoming empty: each kind needs at least 20
        // verifications not passed and 20 passed out of the 150.
        EXPECT_GE(kind[0], 20);
        EXPECT_GE(kind[1], 20);
    }
    EXPECT_GE(kindsDisagree, 5);
}

// One value between the primary and the periodic tolerance decides the verification by the kind
// alone, for every reader; the durations are the same for both kinds.
TEST(VerdictReaders, OneValueBetweenTheKindsTolerancesIsJudgedByTheKindGiven) {
    const struct Case {
        const char* what;
        int signal;
        // Returns a reference into the record, so that the value is changed in place; it must
        // belong to the signal named above, since the registry's reason is checked against that
        // number.
        ValueBase& (*value)(VerificationRecord&);
        double spread;  // normal tolerances off the nominal value
        bool primaryPasses;
        bool periodicPasses;
    } cases[] = {
        {"frequency 0.9", 3, [](VerificationRecord& r) -> ValueBase& { return r.frequency[3]; },
         0.9, false, true},
        {"phase B 0.85", 7, [](VerificationRecord& r) -> ValueBase& { return r.deviation[1][7]; },
         0.85, false, true},
        {"K0U 0.9", 15, [](VerificationRecord& r) -> ValueBase& { return r.k0u[15]; }, 0.9, false,
         true},
        {"harmonic 0.9", 9,
         [](VerificationRecord& r) -> ValueBase& { return r.HarmonicAt(2, 9, 17); }, 0.9, false,
         true},
        {"dip depth 0.9", 20, [](VerificationRecord& r) -> ValueBase& { return r.dip[2]; }, 0.9,
         false, true},
        {"overvoltage 0.9", 24,
         [](VerificationRecord& r) -> ValueBase& { return r.overvoltage[1]; }, 0.9, false, true},
        {"duration 0.9", 22, [](VerificationRecord& r) -> ValueBase& { return r.duration[4]; }, 0.9,
         true, true},
        {"frequency 0.75", 0, [](VerificationRecord& r) -> ValueBase& { return r.frequency[0]; },
         0.75, true, true},
        {"frequency 1.1", 0, [](VerificationRecord& r) -> ValueBase& { return r.frequency[0]; },
         1.1, false, false},
    };
    for (const Case& c : cases) {
        Verification v;
        // The manual checks must pass, or the first failed one would decide the verdict instead of
        // the value under test.
        v.steps.inspectionConfirmed = v.steps.insulationOk = v.steps.strengthPassed = true;
        v.steps.inputResistanceOk = v.steps.inputCapacitanceOk = true;
        for (const SignalPage page : {SignalPage::Triangle, SignalPage::Star, SignalPage::Dips}) {
            v.states.SetShown(page);
        }
        for (int s = 0; s < kSignalCount; ++s) {
            ForEachValueOf(*v.record, s, [](ValueBase& value) { AddSample(value, 0); });
            // The states stay Passed even after one value is moved out of tolerance below, so an
            // expected failure can only come from the measured values.
            v.states.SetState(s, SignalState::Passed);
        }
        ValueBase& value = c.value(*v.record);
        // Drops the nominal sample added above, so that the value rests on the strayed sample
        // alone.
        value.Reset();
        AddSample(value, c.spread);
        const Verification other;  // nothing tested, climate in norm
        for (const VerificationKind kind : kKinds) {
            SCOPED_TRACE(::testing::Message() << c.what << ", " << Name(kind));
            const bool passes =
                kind == VerificationKind::Primary ? c.primaryPasses : c.periodicPasses;
            const Readers r = Read(v, kind, other);
            EXPECT_EQ(r.verdict, passes);
            EXPECT_EQ(r.itemsAllPassed, passes);
            EXPECT_EQ(r.protocolConforms, passes);
            // One stray value must fail exactly one conclusion, without spilling over into a
            // neighbouring group.
            EXPECT_EQ(r.protocolFailedConclusions, passes ? 0u : 1u);
            EXPECT_EQ(r.journal, passes ? Verdict::Passed : Verdict::Failed);
            EXPECT_EQ(r.journalFromMemory, r.journal);
            if (passes) {
                EXPECT_TRUE(r.registry.empty());
            } else {
                // ASSERT, because the next line reads the first element; a wrong size ends the
                // whole test, including the remaining cases.
                ASSERT_EQ(r.registry.size(), 1u);
                EXPECT_EQ(r.registry[0].signals, std::vector<int>{c.signal + 1});
            }
            VerificationRecord record = *v.record;
            record.kind = kind;
            EXPECT_EQ(SignalPassed(record, c.signal, kind), passes);
            // Only event signals have the level and duration that EventPassed judges; it must
            // agree with SignalPassed.
            if (c.signal >= kFirstEventSignal) {
                EXPECT_EQ(
                    EventPassed(record.EventLevel(c.signal), record.EventDuration(c.signal), kind),
                    passes);
            }
        }
    }
}

}  // namespace
}  // namespace tesmar
