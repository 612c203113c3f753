#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// The fixed programme of 26 test signals the operator plays on the calibrator, numbered by the
// signal index 0..25: 0..5 on the triangle-scheme page, 6..17 on the star-scheme page, 18..25
// (dips and overvoltages) on the dips page.
namespace tesmar {

inline constexpr int kSignalCount = 26;
inline constexpr int kVoltageSignalCount = 18;  // signals 0..17
inline constexpr int kFirstEventSignal = 18;
inline constexpr int kEventSignalCount = 8;  // signals 18..25
inline constexpr int kPhaseCount = 3;        // A, B, C

inline constexpr int kFirstHarmonicOrder = 2;
inline constexpr int kLastHarmonicOrder = 40;
inline constexpr int kHarmonicOrderCount = kLastHarmonicOrder - kFirstHarmonicOrder + 1;  // 39
inline constexpr int kHarmonicPatternCount = 13;

enum class SignalPage { Triangle, Star, Dips };

struct SignalPlace {
    SignalPage page;
    int item;  // list item on that page
};

// Which page measures signal `signal` (0..25), and as which list item.
SignalPlace PlaceOfSignal(int signal);
// The signal index of list item `item` of `page`.
int SignalAt(SignalPage page, int item);
// How many list items (signals) the page has: 6, 12 and 8.
int ItemCountOn(SignalPage page);

// The list item text, "Сигнал N" with N = signal index + 1.
std::string SignalLabel(int signal);

// Identifier of the signal's calibrator instructions (300..325) and the Qt resource holding them.
int DescriptionId(int signal);
std::string DescriptionResource(int signal);

// Nominal values of signals 0..17. Voltages are line voltages for the triangle signals (0..5)
// and phase voltages for the star signals (6..17).
struct VoltageSignal {
    double frequency;                           // Hz
    double k0u;                                 // zero-sequence unbalance factor, %
    double k2u;                                 // negative-sequence unbalance factor, %
    std::array<double, kPhaseCount> voltage;    // V, phases A, B, C
    std::array<double, kPhaseCount> deviation;  // nominal voltage deviation, %
    int harmonicPattern;                        // row of kHarmonicPatterns, same for A, B, C
    int nominalVoltageCode;                     // written to the recorder, hundredths of a volt
};

namespace programme_detail {
constexpr std::array<double, kPhaseCount> All(double v) {
    return {v, v, v};
}
}  // namespace programme_detail

// Signals 9..11 are built on 57.74 V but the recorder is told 57.40 V (code 5740, not 5774).
inline constexpr std::array<VoltageSignal, kVoltageSignalCount> kVoltageSignals = [] {
    using programme_detail::All;
    return std::array<VoltageSignal, kVoltageSignalCount>{{
        {48.994, 0, 0, All(100), All(0), 1, 10000},
        {50.996, 0, 0, All(130), All(30), 0, 10000},
        {52.004, 0, 0, All(70), All(-30), 2, 10000},
        {53.004, 0, 0, All(400), All(0), 3, 40000},
        {54.998, 0, 0, All(520), All(30), 0, 40000},
        {49.997, 0, 0, All(280), All(-30), 4, 40000},
        {45.009, 0, 0, All(45), All(0), 5, 4500},
        {45.009, 0, 0, All(58.5), All(30), 0, 4500},
        {47.001, 0, 0, All(31.5), All(-30), 6, 4500},
        {47.001, 0, 0, All(57.74), All(0), 7, 5740},
        {48.004, 0, 0, All(75.06), All(30), 0, 5740},
        {48.004, 0, 0, All(40.41), All(-30), 8, 5740},
        {46.002, 3.144, 3.144, All(230), All(0), 9, 23000},
        {54.008, 7.09, 7.486, All(161), All(-30), 10, 23000},
        {49.997, 10.248, 10.248, All(220), All(0), 11, 22000},
        {49.997, 15, 15, All(286), All(30), 0, 22000},
        {49.997, 20, 20, All(154), All(-30), 12, 22000},
        {49.997, 30, 30, {220, 154, 286}, {0, -30, 30}, 0, 22000},
    }};
}();

// What the operator sets on the calibrator for signals 0..17: phase voltages (for the triangle
// signals, the line voltage divided by the square root of 3, to two decimals) and phase angles.
struct CalibratorSetting {
    std::array<double, kPhaseCount> voltage;  // V, phases A, B, C
    std::array<double, kPhaseCount> angle;    // degrees
};

namespace programme_detail {
inline constexpr std::array<double, kPhaseCount> kSymmetricAngles = {0, -120, 120};
}  // namespace programme_detail

// The unbalanced signals 12..17 get the angles that give their nominal unbalance factors.
inline constexpr std::array<CalibratorSetting, kVoltageSignalCount> kCalibratorSettings = [] {
    using programme_detail::All;
    constexpr auto kSym = programme_detail::kSymmetricAngles;
    return std::array<CalibratorSetting, kVoltageSignalCount>{{
        {All(57.74), kSym},
        {All(75.06), kSym},
        {All(40.41), kSym},
        {All(230.94), kSym},
        {All(300.22), kSym},
        {All(161.66), kSym},
        {All(45), kSym},
        {All(58.5), kSym},
        {All(31.5), kSym},
        {All(57.74), kSym},
        {All(75.06), kSym},
        {All(40.41), kSym},
        {All(230), {0, -125.4, 114.6}},
        {All(161), {0, -130, 124}},
        {All(220), {0, -102.5, 137.5}},
        {All(286), {0, -94.57, 120}},
        {All(154), {0, -120, 86.44}},
        {{220, 154, 286}, {0, -156.11, 131.534}},
    }};
}();

// Nominal harmonic voltage factor KU(n), %, per pattern (row) and order n (column n - 2).
using HarmonicPattern = std::array<double, kHarmonicOrderCount>;
inline constexpr std::array<HarmonicPattern, kHarmonicPatternCount> kHarmonicPatterns = [] {
    std::array<HarmonicPattern, kHarmonicPatternCount> p{};
    const auto fill = [](HarmonicPattern& row, auto valueOfOrder) {
        for (int n = kFirstHarmonicOrder; n <= kLastHarmonicOrder; ++n) {
            row[n - kFirstHarmonicOrder] = valueOfOrder(n);
        }
    };
    const auto exceptTriplens = [](double v) { return [v](int n) { return n % 3 == 0 ? 0 : v; }; };
    const auto onlyAt = [](double v, std::initializer_list<int> orders) {
        return [v, orders](int n) { return std::ranges::find(orders, n) != orders.end() ? v : 0; };
    };
    const auto exceptAt = [](double v, std::initializer_list<int> orders) {
        return [v, orders](int n) { return std::ranges::find(orders, n) != orders.end() ? 0 : v; };
    };
    fill(p[0], [](int) { return 0.0; });
    fill(p[1], exceptTriplens(0.05));
    fill(p[2], exceptTriplens(0.1));
    fill(p[3], exceptTriplens(0.3));
    fill(p[4], exceptTriplens(0.6));
    fill(p[5], [](int) { return 0.95; });
    fill(p[6], [](int) { return 1.0; });
    fill(p[7], exceptAt(5, {10, 20, 30}));
    fill(p[8], onlyAt(10, {2, 10, 15, 20, 25, 30, 35, 38, 40}));
    fill(p[9], onlyAt(20, {30, 40}));
    fill(p[10], onlyAt(30, {40}));
    fill(p[11], onlyAt(30, {27}));
    fill(p[12], onlyAt(30, {11}));
    return p;
}();

// The distinct nominal harmonic factors of the programme, ascending; the result dialog and the
// protocol group a signal's orders by these levels.
inline constexpr std::array<double, 11> kHarmonicLevels = {
    0, 0.05, 0.1, 0.3, 0.6, 0.95, 1, 5, 10, 20, 30,
};

// Nominal KU(n) of signal 0..17 for order 2..40; phases A, B and C share it.
double NominalHarmonicFactor(int signal, int order);

enum class EventKind { Dip, Overvoltage };

// Signals 18..25, in dips-page item order.
struct EventSignal {
    EventKind kind;
    double level;       // dip depth, % of 220 V; or overvoltage factor, ratio to 220 V
    double durationMs;  // ms
};

inline constexpr int kDipCount = 5;          // items 0..4
inline constexpr int kOvervoltageCount = 3;  // items 5..7

inline constexpr std::array<EventSignal, kEventSignalCount> kEventSignals = {{
    {EventKind::Dip, 100, 10},
    {EventKind::Dip, 80, 100},
    {EventKind::Dip, 60, 1000},
    {EventKind::Dip, 30, 20000},
    {EventKind::Dip, 11, 59960},
    {EventKind::Overvoltage, 1.3, 40},
    {EventKind::Overvoltage, 1.2, 20000},
    {EventKind::Overvoltage, 1.11, 59960},
}};

// Signal indices 0..N-1 ordered by ascending value; equal values keep ascending index order.
// Each index goes to the first free position at or after the number of strictly smaller values.
std::vector<int> AscendingOrder(std::span<const double> values);

// Signals 0..17 by ascending nominal phase-A voltage: the order the protocol lists deviations in.
std::array<int, kVoltageSignalCount> VoltageOrder();

}  // namespace tesmar
