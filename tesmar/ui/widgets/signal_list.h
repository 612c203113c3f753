#pragma once

#include <QListWidget>
#include <cstdint>

#include "tesmar/core/signal_state.h"
#include "tesmar/measure/signal_programme.h"

namespace tesmar {

// The signal list of a measurement page: one item per test signal of the page ("Сигнал N"),
// each showing the state image its signal has in the signal test states. The first item starts
// focused and selected.
class SignalList : public QListWidget {
    Q_OBJECT

public:
    explicit SignalList(SignalPage page, QWidget* parent = nullptr);

    SignalPage Page() const { return page_; }
    // The signal index of an item of this page.
    int SignalOf(int item) const { return SignalAt(page_, item); }
    // The selected item's signal.
    int CurrentSignal() const { return SignalOf(currentRow()); }

    // The state an item shows; items out of range count as not tested.
    SignalState State(int item) const;
    // Shows the states of the page's signals. Once another recorder than the one last shown is
    // connected, the first item becomes the focused and selected one again.
    void ShowStates(const SignalStateTable& states, std::int32_t recorder);

signals:
    // The selection moved to the item of `signal`.
    void signalChosen(int signal);
    // A tested item was double-clicked; untested items and the empty area open nothing.
    void testedSignalOpened(int signal);

private:
    void SetState(int item, SignalState state);

    SignalPage page_;
    std::int32_t recorder_ = -1;
};

}  // namespace tesmar
