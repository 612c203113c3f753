#pragma once

#include "tesmar/measure/signal_programme.h"

namespace tesmar {

// Which quantities decide whether a voltage signal (0..17) passes on its page. The 117 harmonic
// factors and the three voltage deviations always count; the frequency and the two unbalance
// factors are always measured and kept, but count only where the page says so.
struct VerdictRules {
    bool frequency = true;
    bool unbalance = false;
};

// Triangle page: the frequency always, the unbalance never. Star page: the frequency below
// signal 14 (signals 14..17 play 49.997 Hz only to carry their unbalance), the unbalance from
// signal 12 on (the unbalanced signals).
VerdictRules VerdictRulesOf(SignalPage page, int signal);

}  // namespace tesmar
