/*
 * Keeps one test state per signal under its programme-wide number and finds it again by page and
 * list item.
 */
#include "tesmar/core/signal_state.h"

namespace tesmar {

void SignalStateTable::SetShown(SignalPage page, bool shown) {
    shown_[static_cast<int>(page)] = shown;
}

void SignalStateTable::SetState(int signal, SignalState state) {
    if (signal >= 0 && signal < kSignalCount) {
        states_[signal] = state;
    }
}

void SignalStateTable::ResetStates() {
    states_.fill(SignalState::NotTested);
}

bool SignalStateTable::PageShown(SignalPage page) const {
    return shown_[static_cast<int>(page)];
}

// Ignores the shown flag, so a caller that needs both must ask PageShown too, as RecordQueries
// does.
SignalState SignalStateTable::ItemState(SignalPage page, int item) const {
    if (item < 0 || item >= ItemCountOn(page)) {
        return SignalState::NotTested;
    }
    return states_[SignalAt(page, item)];
}

}  // namespace tesmar
