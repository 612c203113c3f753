/*
 * Maps the running signal number to its page, label, description and nominal values, and orders
 * the voltage signals by level. The pages occupy consecutive number ranges, so PlaceOfSignal and
 * SignalAt convert by adding or subtracting the first number of a range and must stay inverse to
 * each other.
 */
#include "tesmar/measure/signal_programme.h"

#include <algorithm>
#include <cstdio>

namespace tesmar {

namespace {
constexpr int kFirstStarSignal = 6;
constexpr int kFirstDescriptionId = 300;
}  // namespace

SignalPlace PlaceOfSignal(int signal) {
    // The bounds are tested in ascending order: signal 7 is not below 6, so it becomes item 1 of
    // the Star page, and SignalAt turns that back into 7.
    if (signal < kFirstStarSignal) {
        return {SignalPage::Triangle, signal};
    }
    if (signal < kFirstEventSignal) {
        return {SignalPage::Star, signal - kFirstStarSignal};
    }
    return {SignalPage::Dips, signal - kFirstEventSignal};
}

int SignalAt(SignalPage page, int item) {
    switch (page) {
        case SignalPage::Triangle:
            return item;
        case SignalPage::Star:
            return kFirstStarSignal + item;
        case SignalPage::Dips:
            return kFirstEventSignal + item;
    }
    return item;
}

int ItemCountOn(SignalPage page) {
    switch (page) {
        case SignalPage::Triangle:
            return kFirstStarSignal;
        case SignalPage::Star:
            return kFirstEventSignal - kFirstStarSignal;
        case SignalPage::Dips:
            return kEventSignalCount;
    }
    return 0;
}

std::string SignalLabel(int signal) {
    char text[32];
    // Signals count from 0 inside the program but from 1 on screen.
    std::snprintf(text, sizeof text, "Сигнал %d", signal + 1);
    return text;
}

int DescriptionId(int signal) {
    return kFirstDescriptionId + signal;
}

std::string DescriptionResource(int signal) {
    return ":/signals/signal_" + std::to_string(DescriptionId(signal)) + ".html";
}

double NominalHarmonicFactor(int signal, int order) {
    // Both at calls throw std::out_of_range for an unknown signal or for an order outside the
    // pattern.
    const int pattern = kVoltageSignals.at(signal).harmonicPattern;
    return kHarmonicPatterns[pattern].at(order - kFirstHarmonicOrder);
}

// Answers indices, not ranks: element 0 is the index of the smallest value. For {30, 10, 30} the
// result is {1, 0, 2}.
std::vector<int> AscendingOrder(std::span<const double> values) {
    constexpr int kEmpty = -1;
    const int n = static_cast<int>(values.size());
    std::vector<int> order(values.size(), kEmpty);
    for (int s = 0; s < n; ++s) {
        int position = 0;
        for (double v : values) {
            // Counting the strictly smaller values gives the first position of this value's group.
            if (v < values[s]) {
                ++position;
            }
        }
        // Equal values share a start position; each takes the next free one in index order.
        while (order.at(position) != kEmpty) {
            ++position;
        }
        // In the example, index 0 takes position 1; index 2 also starts at 1, finds it taken and
        // moves to 2.
        order[position] = s;
    }
    return order;
}

std::array<int, kVoltageSignalCount> VoltageOrder() {
    std::array<double, kVoltageSignalCount> phaseA{};
    for (int s = 0; s < kVoltageSignalCount; ++s) {
        // The first voltage of a signal alone decides its place; signals equal in it keep their
        // programme order.
        phaseA[s] = kVoltageSignals[s].voltage[0];
    }
    const std::vector<int> order = AscendingOrder(phaseA);
    std::array<int, kVoltageSignalCount> result{};
    std::copy(order.begin(), order.end(), result.begin());
    return result;
}

}  // namespace tesmar
