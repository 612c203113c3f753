#pragma once

#include <array>

#include "tesmar/measure/signal_programme.h"

namespace tesmar {

// The state image of a signal's list item on its measurement page.
enum class SignalState { NotTested = 1, Passed = 2, Failed = 3 };

// How the record queries see the three measurement pages.
class SignalStateSource {
public:
    virtual ~SignalStateSource() = default;
    // False until the page has been shown once; its items then count as not tested.
    virtual bool WindowExists(SignalPage page) const = 0;
    virtual SignalState ItemState(SignalPage page, int item) const = 0;
};

// The item states held in memory, indexed by signal: for tests and for tools without pages.
class SignalStateTable final : public SignalStateSource {
public:
    void SetShown(SignalPage page, bool shown = true);
    // Out-of-range signals are ignored.
    void SetState(int signal, SignalState state);

    bool WindowExists(SignalPage page) const override;
    SignalState ItemState(SignalPage page, int item) const override;

private:
    std::array<bool, 3> shown_{};
    std::array<SignalState, kSignalCount> states_ = [] {
        std::array<SignalState, kSignalCount> s{};
        s.fill(SignalState::NotTested);
        return s;
    }();
};

}  // namespace tesmar
