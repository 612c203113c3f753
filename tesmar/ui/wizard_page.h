#pragma once

#include <QWidget>
#include <vector>

#include "tesmar/core/wizard_navigation.h"

namespace tesmar {

class ProcedureRunner;

// One page of the wizard sheet. The sheet creates it on its first visit and calls the handlers
// as the operator moves, including for pages it makes active on the way.
class WizardPage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // The page became the active one (also briefly, on the way to another page).
    virtual void OnSetActive() {}
    // The page stops being the active one.
    virtual void OnKillActive() {}
    // Next was pressed; the page's check decides whether and how the wizard goes on.
    virtual NextVerdict OnWizardNext() { return NextVerdict::Pass; }
    // Finish was pressed on the last page; the wizard closes afterwards.
    virtual void OnWizardFinish() {}
    // A procedure of the page drives the recorder: the wizard stays on the page meanwhile, and
    // nothing else may talk to the recorder.
    bool ExchangeRunning() const;
    // Stops the page's procedures between two of their steps; exchangeChanged() follows.
    void CancelExchange();

signals:
    // A procedure of the page began or ended; ExchangeRunning() tells what holds now.
    void exchangeChanged();

protected:
    // The page runs procedures with the recorder on this runner.
    void TrackExchanges(ProcedureRunner& runner);

private:
    std::vector<ProcedureRunner*> runners_;
};

}  // namespace tesmar
