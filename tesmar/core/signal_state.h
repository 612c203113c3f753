#pragma once

#include <array>

#include "tesmar/measure/signal_programme.h"

namespace tesmar {

// The state image of a signal's list item on its measurement page.
enum class SignalState { NotTested = 1, Passed = 2, Failed = 3 };

// The test state of every signal and which measurement pages have been shown, as the record
// queries and the record file read them. The pages' signal lists only show it.
class SignalStateTable {
public:
    void SetShown(SignalPage page, bool shown = true);
    // Out-of-range signals are ignored.
    void SetState(int signal, SignalState state);
    // Another recorder: every signal not tested again; the pages stay shown.
    void ResetStates();

    // False until the page has been shown once; its items then count as not tested.
    bool PageShown(SignalPage page) const;
    SignalState ItemState(SignalPage page, int item) const;

    friend bool operator==(const SignalStateTable&, const SignalStateTable&) = default;

private:
    std::array<bool, 3> shown_{};
    std::array<SignalState, kSignalCount> states_ = [] {
        std::array<SignalState, kSignalCount> s{};
        s.fill(SignalState::NotTested);
        return s;
    }();
};

}  // namespace tesmar
