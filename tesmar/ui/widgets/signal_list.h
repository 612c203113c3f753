#pragma once

#include <QListWidget>

#include "tesmar/core/signal_state.h"
#include "tesmar/measure/signal_programme.h"

namespace tesmar {

// The signal list of a measurement page: one item per test signal of the page ("Сигнал N"),
// each showing the state image of its signal. The first item starts focused and selected.
class SignalList : public QListWidget {
    Q_OBJECT

public:
    explicit SignalList(SignalPage page, QWidget* parent = nullptr);

    SignalPage Page() const { return page_; }
    // The signal index of an item of this page.
    int SignalOf(int item) const { return SignalAt(page_, item); }
    // The selected item's signal.
    int CurrentSignal() const { return SignalOf(currentRow()); }

    // Items out of range count as not tested and are not changed.
    SignalState State(int item) const;
    void SetState(int item, SignalState state);
    // Every item not tested again, the first one focused and selected.
    void ResetStates();

signals:
    // The selection moved to the item of `signal`.
    void signalChosen(int signal);
    // A tested item was double-clicked; untested items and the empty area open nothing.
    void testedSignalOpened(int signal);

private:
    SignalPage page_;
};

}  // namespace tesmar
