/*
 * Chooses the deciding quantities by page and signal index. The two star-page ranges overlap:
 * signals 12 and 13 are judged on both frequency and unbalance.
 */
#include "tesmar/measure/verdict_rules.h"

namespace tesmar {

namespace {

constexpr int kFirstFrequencyFreeSignal = 14;
constexpr int kFirstUnbalancedSignal = 12;

}  // namespace

VerdictRules VerdictRulesOf(SignalPage page, int signal) {
    if (page != SignalPage::Star) {
        return {.frequency = true, .unbalance = false};
    }
    return {.frequency = signal < kFirstFrequencyFreeSignal,
            .unbalance = signal >= kFirstUnbalancedSignal};
}

}  // namespace tesmar
