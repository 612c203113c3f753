/*
 * Checks which signals and signal groups count as tested and which groups pass. The fixture joins
 * a record of measured values with a table of signal states; a signal is judged only if its page
 * was shown and its state is no longer NotTested. Tests change the record and the table after the
 * verdict object is built, and it must answer from their current contents. A group with no tested
 * signal passes, while a tested signal without samples fails the groups that judge it.
 */
#include "tesmar/core/record_queries.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "tesmar/core/verdict.h"

namespace tesmar {
namespace {

// The groups that do not pass, in one text, so that one assertion names them all.
std::string FailedGroups(const VerificationVerdict& q) {
    // The expected texts in the tests, such as "dip duration", rely on this order.
    const std::pair<const char*, bool> groups[] = {
        {"deviation", q.DeviationGroupPassed()},     {"frequency", q.FrequencyGroupPassed()},
        {"unbalance", q.UnbalanceGroupPassed()},     {"dip", q.DipGroupPassed()},
        {"overvoltage", q.OvervoltageGroupPassed()}, {"duration", q.DurationGroupPassed()},
    };
    std::string failed;
    for (const auto& [name, passed] : groups) {
        if (!passed) {
            failed += (failed.empty() ? "" : " ") + std::string(name);
        }
    }
    return failed;
}

// Starts each test with all three pages shown, no signal tested and no sample taken, so a test
// sets only what it is about.
class RecordQueriesTest : public ::testing::Test {
protected:
    // Without this no signal would count as tested, whatever its state, and the groups would pass
    // for the wrong reason.
    RecordQueriesTest() {
        for (SignalPage page : {SignalPage::Triangle, SignalPage::Star, SignalPage::Dips}) {
            pages.SetShown(page);
        }
    }

    // Every accumulator of the signal gets one sample exactly at its nominal value.
    void MeasureExactly(int signal) {
        VerificationRecord& r = *record;
        // Signals 0 to 17 have a frequency, two unbalance values and a deviation for each phase;
        // signals 18 to 25 have a level and a duration instead.
        if (signal < kVoltageSignalCount) {
            // The casts give the braced list a single element type, which the loop needs.
            for (ValueBase* v : {static_cast<ValueBase*>(&r.frequency[signal]),
                                 static_cast<ValueBase*>(&r.k0u[signal]),
                                 static_cast<ValueBase*>(&r.k2u[signal])}) {
                v->AddSample(v->nominal);
            }
            for (int phase = 0; phase < kPhaseCount; ++phase) {
                r.deviation[phase][signal].AddSample(r.deviation[phase][signal].nominal);
            }
        } else {
            r.EventLevel(signal).AddSample(r.EventLevel(signal).nominal);
            r.EventDuration(signal).AddSample(r.EventDuration(signal).nominal);
        }
        // Samples alone do not make a signal tested; its state must leave NotTested too.
        pages.SetState(signal, SignalState::Passed);
    }

    // queries is built from the record, pages and steps, so these must stay declared above it.
    std::unique_ptr<VerificationRecord> record = std::make_unique<VerificationRecord>();
    SignalStateTable pages;
    StepResults steps;
    // What was tested, and the groups' verdicts on it.
    VerificationVerdict queries{*record, pages, steps, VerificationKind::Periodic};
};

TEST_F(RecordQueriesTest, SignalIsTestedWhenItsItemLeftNotTested) {
    // One signal from each page; a failed one counts as tested just as a passed one does.
    pages.SetState(3, SignalState::Passed);
    pages.SetState(9, SignalState::Failed);
    pages.SetState(25, SignalState::Passed);
    struct Case {
        int signal;
        bool tested;
    };
    // 0 and 17 are real signals left untouched, while 26, 100 and -1 lie outside the table and
    // must answer false.
    for (const Case c : {Case{3, true}, Case{9, true}, Case{25, true}, Case{0, false},
                         Case{17, false}, Case{26, false}, Case{100, false}, Case{-1, false}}) {
        EXPECT_EQ(queries.SignalTested(c.signal), c.tested) << "signal " << c.signal;
    }
}

TEST_F(RecordQueriesTest, PageNeverShownAnswersNotTestedAndItsGroupsPass) {
    pages.SetShown(SignalPage::Star, false);
    // Signals 6 to 17 are the Star page. Failed and without samples, they would fail the unbalance
    // and deviation groups if the hidden page were still judged.
    for (int s = 6; s < 18; ++s) {
        pages.SetState(s, SignalState::Failed);  // no samples either
    }
    for (int s = 6; s < 18; ++s) {
        EXPECT_FALSE(queries.SignalTested(s)) << "signal " << s;
    }
    EXPECT_FALSE(queries.GroupTested(SignalGroup::Unbalance));
    EXPECT_TRUE(queries.UnbalanceGroupPassed());
    EXPECT_TRUE(queries.DeviationGroupPassed());
}

TEST_F(RecordQueriesTest, GroupTestedCoversTheGroupsRange) {
    struct Case {
        int signal;
        bool deviation, frequency, unbalance, dips, overvoltages;
    };
    // The rows sit at the edges of the groups: deviation covers 0 to 17, frequency ends at 13,
    // dips run from 18 to 22 and overvoltages from 23 to 25.
    const Case cases[] = {
        {0, true, true, false, false, false},   {11, true, true, false, false, false},
        {13, true, true, true, false, false},   {14, true, false, true, false, false},
        {17, true, false, true, false, false},  {18, false, false, false, true, false},
        {22, false, false, false, true, false}, {23, false, false, false, false, true},
        {25, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        // A new table for each row leaves exactly one tested signal, so an answer of true can come
        // only from that signal.
        SignalStateTable only;
        for (SignalPage page : {SignalPage::Triangle, SignalPage::Star, SignalPage::Dips}) {
            only.SetShown(page);
        }
        only.SetState(c.signal, SignalState::Failed);
        const RecordQueries q(only);
        EXPECT_EQ(q.GroupTested(SignalGroup::DeviationAndHarmonics), c.deviation) << c.signal;
        EXPECT_EQ(q.GroupTested(SignalGroup::Frequency), c.frequency) << c.signal;
        EXPECT_EQ(q.GroupTested(SignalGroup::Unbalance), c.unbalance) << c.signal;
        EXPECT_EQ(q.GroupTested(SignalGroup::Dips), c.dips) << c.signal;
        EXPECT_EQ(q.GroupTested(SignalGroup::Overvoltages), c.overvoltages) << c.signal;
        // A value outside the five groups is answered like the deviation group.
        EXPECT_EQ(q.GroupTested(static_cast<SignalGroup>(7)), c.deviation) << c.signal;
    }
}

TEST_F(RecordQueriesTest, NothingTestedTestsNoGroupAndFailsNone) {
    for (int g = 0; g <= 4; ++g) {
        EXPECT_FALSE(queries.GroupTested(static_cast<SignalGroup>(g))) << "group " << g;
    }
    EXPECT_EQ(FailedGroups(queries), "");
}

TEST_F(RecordQueriesTest, EveryTestedSignalMeasuredWithinToleranceMakesEveryGroupPass) {
    for (int s = 0; s < kSignalCount; ++s) {
        MeasureExactly(s);
    }
    EXPECT_EQ(FailedGroups(queries), "");
}

TEST_F(RecordQueriesTest, TestedSignalWithoutASampleFailsItsGroups) {
    // Signal 20 is a dip, so it is judged by level and by duration, and both groups lack a sample.
    pages.SetState(20, SignalState::Passed);
    EXPECT_EQ(FailedGroups(queries), "dip duration");

    // Signal 12 lies in the deviation, frequency and unbalance ranges at once; dip and duration
    // still fail because of signal 20.
    pages.SetState(12, SignalState::Passed);
    EXPECT_EQ(FailedGroups(queries), "deviation frequency unbalance dip duration");
}

// One quantity of one tested signal is spoiled; exactly the groups that judge it fail.
struct SpoilCase {
    const char* what;
    int signal;
    // A plain function pointer is enough because the lambdas below capture nothing. It returns a
    // reference, so the test changes the element inside its own record.
    ValueBase& (*target)(VerificationRecord&);
    const char* failed;  // as FailedGroups names them
};

class SpoiledQuantity : public RecordQueriesTest,
                        public ::testing::WithParamInterface<SpoilCase> {};

TEST_P(SpoiledQuantity, FailsOnlyTheGroupsThatJudgeIt) {
    const SpoilCase c = GetParam();
    for (int s = 0; s < kSignalCount; ++s) {
        MeasureExactly(s);
    }
    ValueBase& v = c.target(*record);
    // Drops the exact sample from MeasureExactly, leaving the bad one as the only sample.
    v.Reset();
    // The added 100 matters where the nominal is 0, since doubling alone would leave the sample
    // exact; a nominal of 100 gives 300.
    v.AddSample(v.nominal * 2 + 100);  // far outside any tolerance
    EXPECT_EQ(FailedGroups(queries), c.failed) << c.what;

    // The bad sample stays in the record, so a pass now can come only from skipping the signal.
    pages.SetState(c.signal, SignalState::NotTested);  // an untested signal is skipped
    EXPECT_EQ(FailedGroups(queries), "") << c.what;
}

// Event elements are counted from the start of their range: signal 22 is dip 22 - 18 = 4, signal
// 24 is overvoltage 24 - 23 = 1, and signal 25 has duration 25 - 18 = 7.
INSTANTIATE_TEST_SUITE_P(
    Quantities, SpoiledQuantity,
    ::testing::Values(
        SpoilCase{"phase C of signal 5", 5,
                  [](VerificationRecord& r) -> ValueBase& { return r.deviation[2][5]; },
                  "deviation"},
        SpoilCase{"frequency of signal 13", 13,
                  [](VerificationRecord& r) -> ValueBase& { return r.frequency[13]; }, "frequency"},
        SpoilCase{"K0U of signal 12", 12,
                  [](VerificationRecord& r) -> ValueBase& { return r.k0u[12]; }, "unbalance"},
        SpoilCase{"K2U of signal 17", 17,
                  [](VerificationRecord& r) -> ValueBase& { return r.k2u[17]; }, "unbalance"},
        SpoilCase{"depth of signal 22", 22,
                  [](VerificationRecord& r) -> ValueBase& { return r.dip[4]; }, "dip"},
        SpoilCase{"factor of signal 24", 24,
                  [](VerificationRecord& r) -> ValueBase& { return r.overvoltage[1]; },
                  "overvoltage"},
        SpoilCase{"duration of signal 25", 25,
                  [](VerificationRecord& r) -> ValueBase& { return r.duration[7]; }, "duration"}));

TEST_F(RecordQueriesTest, UntestedFrequencyElementsBeyondSignal13AreNotJudged) {
    for (int s = 0; s < kVoltageSignalCount; ++s) {
        MeasureExactly(s);
    }
    // At signal 13 or below, a tested signal without a sample would fail this group.
    record->frequency[15].Reset();  // signal 15 is tested, but its frequency is not checked
    EXPECT_TRUE(queries.FrequencyGroupPassed());
}

}  // namespace
}  // namespace tesmar
