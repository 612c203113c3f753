/*
 * Checks the constant tables of the signal programme and the functions that look things up in
 * them. Some values are spot-checked against literals; others are checked against each other, such
 * as calibrator voltages against nominal voltages and harmonic levels against the patterns in use.
 * A signal index from 0 to kSignalCount - 1 is the common key: it selects a voltage signal or an
 * event, its place on a page, its label and its description. A change in one table therefore often
 * needs a matching change in another.
 */
#include "tesmar/measure/signal_programme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <set>
#include <vector>

#include "tesmar/measure/round_to.h"

namespace tesmar {
namespace {

struct VoltageCase {
    int signal;
    double frequency;
    double k0u;
    double k2u;
    std::array<double, kPhaseCount> voltage;
    // Percent by which each phase departs from the voltage the signal is built on: 400 V with 30
    // gives the 520 V of signal 4.
    std::array<double, kPhaseCount> deviation;
    // Index into kHarmonicPatterns; several signals may share a pattern.
    int pattern;
    // In hundredths of a volt, so 5740 means 57.40 V.
    int code;
};

class VoltageSignals : public ::testing::TestWithParam<VoltageCase> {};

TEST_P(VoltageSignals, HoldTheNominalValues) {
    const VoltageCase c = GetParam();
    // at throws on an index outside the table, so a wrong case fails and does not read past the
    // end.
    const VoltageSignal& s = kVoltageSignals.at(c.signal);
    EXPECT_DOUBLE_EQ(s.frequency, c.frequency);
    EXPECT_DOUBLE_EQ(s.k0u, c.k0u);
    EXPECT_DOUBLE_EQ(s.k2u, c.k2u);
    // Arrays are compared exactly, while EXPECT_DOUBLE_EQ above allows a few units in the last
    // place.
    EXPECT_EQ(s.voltage, c.voltage);
    EXPECT_EQ(s.deviation, c.deviation);
    EXPECT_EQ(s.harmonicPattern, c.pattern);
    EXPECT_EQ(s.nominalVoltageCode, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    SpotChecks, VoltageSignals,
    ::testing::Values(
        VoltageCase{0, 48.994, 0, 0, {100, 100, 100}, {0, 0, 0}, 1, 10000},
        VoltageCase{4, 54.998, 0, 0, {520, 520, 520}, {30, 30, 30}, 0, 40000},
        VoltageCase{5, 49.997, 0, 0, {280, 280, 280}, {-30, -30, -30}, 4, 40000},
        VoltageCase{8, 47.001, 0, 0, {31.5, 31.5, 31.5}, {-30, -30, -30}, 6, 4500},
        // Built on 57.74 V, but the recorder is told 57.40 V.
        VoltageCase{9, 47.001, 0, 0, {57.74, 57.74, 57.74}, {0, 0, 0}, 7, 5740},
        VoltageCase{11, 48.004, 0, 0, {40.41, 40.41, 40.41}, {-30, -30, -30}, 8, 5740},
        VoltageCase{13, 54.008, 7.09, 7.486, {161, 161, 161}, {-30, -30, -30}, 10, 23000},
        VoltageCase{14, 49.997, 10.248, 10.248, {220, 220, 220}, {0, 0, 0}, 11, 22000},
        VoltageCase{17, 49.997, 30, 30, {220, 154, 286}, {0, -30, 30}, 0, 22000}));

TEST(VoltageSignals, OnlySignal17HasDifferentPhases) {
    for (int s = 0; s < kVoltageSignalCount; ++s) {
        const auto& u = kVoltageSignals[s].voltage;
        // Comparing two booleans checks both directions: signal 17 must have unequal phases and
        // the others must not.
        EXPECT_EQ(u[0] != u[1] || u[1] != u[2], s == 17) << "signal " << s;
    }
}

// A relative error is divided by the nominal, so a zero voltage here would leave the Phase
// accumulator without a usable result.
TEST(VoltageSignals, RelativeNominalsAreNeverZero) {
    for (const VoltageSignal& s : kVoltageSignals) {
        for (double u : s.voltage) {
            EXPECT_GT(u, 0);
        }
    }
}

TEST(CalibratorSettings, GiveTheNominalVoltagesPhaseByPhase) {
    for (int s = 0; s < kVoltageSignalCount; ++s) {
        // Triangle signals are judged on line voltages, the calibrator is set in phase voltages.
        const double toPhase = PlaceOfSignal(s).page == SignalPage::Triangle ? std::sqrt(3.0) : 1;
        for (int p = 0; p < kPhaseCount; ++p) {
            // For signal 0 the line voltage of 100 V divided by the root of three is 57.735, which
            // rounds to a setting of 57.74 V. The tables must agree after this rounding to 0.01 V.
            EXPECT_DOUBLE_EQ(kCalibratorSettings[s].voltage[p],
                             RoundTo(kVoltageSignals[s].voltage[p] / toPhase, 2))
                << "signal " << s << " phase " << p;
        }
    }
}

// Rebuilds the three phase voltages as complex numbers, splits them into zero, positive and
// negative sequence and compares the ratios to the positive one, in percent, with k0u and k2u.
// This ties the angles of the calibrator table to the nominal factors.
TEST(CalibratorSettings, GiveTheNominalUnbalanceFactors) {
    using Phasor = std::complex<double>;
    const double pi = std::acos(-1.0);
    // Multiplying by a turns a phasor by 120 degrees, and by a * a by 240 degrees.
    const Phasor a = std::polar(1.0, 2 * pi / 3);
    for (int s = 0; s < kVoltageSignalCount; ++s) {
        const CalibratorSetting& set = kCalibratorSettings[s];
        std::array<Phasor, kPhaseCount> u;
        for (int p = 0; p < kPhaseCount; ++p) {
            u[p] = std::polar(set.voltage[p], set.angle[p] * pi / 180);
        }
        const Phasor zero = (u[0] + u[1] + u[2]) / 3.0;
        // For a balanced set with angles 0, -120 and 120 these turns line up all three phasors, so
        // positive equals the phase voltage while zero and negative cancel out. Swapping a and a *
        // a would exchange the positive and negative sequence.
        const Phasor positive = (u[0] + a * u[1] + a * a * u[2]) / 3.0;
        const Phasor negative = (u[0] + a * a * u[1] + a * u[2]) / 3.0;
        // Far inside the 0.24-point tolerance of a primary verification.
        EXPECT_NEAR(std::abs(zero) / std::abs(positive) * 100, kVoltageSignals[s].k0u, 0.005)
            << "signal " << s;
        EXPECT_NEAR(std::abs(negative) / std::abs(positive) * 100, kVoltageSignals[s].k2u, 0.005)
            << "signal " << s;
    }
}

struct HarmonicCase {
    int signal;
    int order;
    double factor;
};

class HarmonicFactors : public ::testing::TestWithParam<HarmonicCase> {};

TEST_P(HarmonicFactors, FollowTheSignalsPattern) {
    const HarmonicCase c = GetParam();
    EXPECT_DOUBLE_EQ(NominalHarmonicFactor(c.signal, c.order), c.factor)
        << "signal " << c.signal << " order " << c.order;
}

// Many cases pair an order with its neighbour, such as 30 and 31 for signal 12, with factors 20
// and 0. A lookup shifted by one order would fail there.
INSTANTIATE_TEST_SUITE_P(
    SpotChecks, HarmonicFactors,
    ::testing::Values(HarmonicCase{0, 2, 0.05}, HarmonicCase{0, 3, 0}, HarmonicCase{0, 39, 0},
                      HarmonicCase{0, 40, 0.05}, HarmonicCase{1, 2, 0}, HarmonicCase{2, 4, 0.1},
                      HarmonicCase{2, 6, 0}, HarmonicCase{3, 5, 0.3}, HarmonicCase{5, 40, 0.6},
                      HarmonicCase{6, 17, 0.95}, HarmonicCase{8, 2, 1}, HarmonicCase{8, 40, 1},
                      HarmonicCase{9, 10, 0}, HarmonicCase{9, 30, 0}, HarmonicCase{9, 11, 5},
                      HarmonicCase{9, 40, 5}, HarmonicCase{11, 2, 10}, HarmonicCase{11, 38, 10},
                      HarmonicCase{11, 39, 0}, HarmonicCase{12, 30, 20}, HarmonicCase{12, 40, 20},
                      HarmonicCase{12, 31, 0}, HarmonicCase{13, 40, 30}, HarmonicCase{13, 39, 0},
                      HarmonicCase{14, 27, 30}, HarmonicCase{14, 28, 0}, HarmonicCase{16, 11, 30},
                      HarmonicCase{16, 12, 0}, HarmonicCase{17, 2, 0}));

TEST(HarmonicPatterns, PatternEightHasExactlyItsNineOrders) {
    std::vector<int> orders;
    for (int n = kFirstHarmonicOrder; n <= kLastHarmonicOrder; ++n) {
        // Order n is stored at index n - kFirstHarmonicOrder, so the loop must run over orders and
        // not over indices. Comparing with == is fine because 10 is exact in a double.
        if (kHarmonicPatterns[8][n - kFirstHarmonicOrder] == 10) {
            orders.push_back(n);
        }
    }
    EXPECT_EQ(orders, (std::vector<int>{2, 10, 15, 20, 25, 30, 35, 38, 40}));
}

TEST(HarmonicLevels, AreTheDistinctFactorsOfTheProgrammeAscending) {
    // The set sorts the factors and drops repeats, which gives the form kHarmonicLevels must have.
    // Patterns are reached through the signals, so one that no signal uses adds no level.
    std::set<double> used;
    for (const VoltageSignal& s : kVoltageSignals) {
        for (double f : kHarmonicPatterns[s.harmonicPattern]) {
            used.insert(f);
        }
    }
    EXPECT_EQ(std::vector<double>(used.begin(), used.end()),
              std::vector<double>(kHarmonicLevels.begin(), kHarmonicLevels.end()));
}

TEST(VoltageOrder, ListsSignalsByPhaseAVoltageWithEqualsInIndexOrder) {
    // Signals 14 and 17 both have 220 V on the first phase, so 14 comes first although the other
    // phases of 17 differ.
    const std::array<int, kVoltageSignalCount> expected = {8,  11, 6,  9,  7,  2, 10, 0, 1,
                                                           16, 13, 14, 17, 12, 5, 15, 3, 4};
    EXPECT_EQ(VoltageOrder(), expected);
}

TEST(AscendingOrder, PlacesEqualValuesInIndexOrder) {
    const std::vector<double> values = {3, 1, 3, 2, 1, 3};
    // The result lists indices, not values: the ones are at 1 and 4, the two at 3, the threes at
    // 0, 2 and 5. A plain std::sort on the values alone would not guarantee this order among
    // equals.
    EXPECT_EQ(AscendingOrder(values), (std::vector<int>{1, 4, 3, 0, 2, 5}));
    EXPECT_TRUE(AscendingOrder({}).empty());
}

TEST(EventSignals, DipsThenOvervoltagesWithTheirDurations) {
    struct Case {
        int item;
        EventKind kind;
        // Depth in percent for a dip, a factor for an overvoltage, so the number means nothing
        // without the kind.
        double level;
        double durationMs;
    };
    const Case cases[] = {{0, EventKind::Dip, 100, 10},
                          {3, EventKind::Dip, 30, 20000},
                          {4, EventKind::Dip, 11, 59960},
                          {5, EventKind::Overvoltage, 1.3, 40},
                          {7, EventKind::Overvoltage, 1.11, 59960}};
    for (const Case& c : cases) {
        const EventSignal& e = kEventSignals.at(c.item);
        EXPECT_EQ(e.kind, c.kind) << "item " << c.item;
        EXPECT_DOUBLE_EQ(e.level, c.level) << "item " << c.item;
        EXPECT_DOUBLE_EQ(e.durationMs, c.durationMs) << "item " << c.item;
    }
    // Items 4 and 5 above mark the change from dips to overvoltages; the count ties kDipCount to
    // the table, so adding a dip means changing both.
    EXPECT_EQ(std::ranges::count(kEventSignals, EventKind::Dip, &EventSignal::kind), kDipCount);
}

TEST(SignalPlaces, SplitTheSignalsOverThreePagesAndBack) {
    struct Case {
        int signal;
        SignalPage page;
        int item;
    };
    const Case cases[] = {{0, SignalPage::Triangle, 0}, {5, SignalPage::Triangle, 5},
                          {6, SignalPage::Star, 0},     {17, SignalPage::Star, 11},
                          {18, SignalPage::Dips, 0},    {25, SignalPage::Dips, 7}};
    for (const Case& c : cases) {
        const SignalPlace place = PlaceOfSignal(c.signal);
        EXPECT_EQ(place.page, c.page) << "signal " << c.signal;
        EXPECT_EQ(place.item, c.item) << "signal " << c.signal;
    }
    // Going to a place and back must return the same signal, so two signals cannot share a place.
    // With the sum below equal to kSignalCount, the pages also count no item that lacks a signal.
    for (int s = 0; s < kSignalCount; ++s) {
        const SignalPlace place = PlaceOfSignal(s);
        EXPECT_EQ(SignalAt(place.page, place.item), s);
        EXPECT_LT(place.item, ItemCountOn(place.page));
    }
    EXPECT_EQ(ItemCountOn(SignalPage::Triangle) + ItemCountOn(SignalPage::Star) +
                  ItemCountOn(SignalPage::Dips),
              kSignalCount);
}

// Three numberings start from one index: signal 17 has label number 18 and description 317. The
// description tests build their file names from the same DescriptionId.
TEST(SignalTexts, LabelsCountFromOneAndDescriptionsFrom300) {
    EXPECT_EQ(SignalLabel(0), "Сигнал 1");
    EXPECT_EQ(SignalLabel(25), "Сигнал 26");
    EXPECT_EQ(DescriptionId(0), 300);
    EXPECT_EQ(DescriptionId(25), 325);
    EXPECT_EQ(DescriptionResource(17), ":/signals/signal_317.html");
}

}  // namespace
}  // namespace tesmar
