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
    // Next was pressed; the page's check decides whether and how the wizard goes on. A page
    // whose check needs the recorder starts a procedure and answers later with nextDecided().
    virtual NextVerdict OnWizardNext() { return NextVerdict::Pass; }
    // Finish was pressed on the last page; the wizard closes afterwards when it answers true.
    // A page whose Finish goes on answers false and tells later with finishDecided().
    virtual bool OnWizardFinish() { return true; }
    // Work of the page uses the record away from the window's thread: nothing else may read or
    // save it until that ends.
    virtual bool RecordInUse() const { return false; }
    // A procedure of the page drives the recorder: the wizard stays on the page meanwhile, and
    // nothing else may talk to the recorder.
    bool ExchangeRunning() const;
    // A procedure that holds the page runs: its controls and the wizard's buttons are disabled.
    bool ControlsHeld() const;
    // Stops the page's procedures at their next answers; exchangeChanged() follows each end.
    void CancelExchange();
    // Holds back the prompts of the page's procedures while another question is open.
    void HoldPrompts(bool hold);
    // Enables or disables everything of the page but its own windows (a progress dialog keeps
    // its Cancel).
    void SetControlsEnabled(bool enabled);

signals:
    // A procedure of the page began or ended; ExchangeRunning() tells what holds now.
    void exchangeChanged();
    // The check that Next began has ended with this verdict.
    void nextDecided(NextVerdict verdict);
    // The Finish that OnWizardFinish() began has ended: the wizard closes when `close`.
    void finishDecided(bool close);

protected:
    // The page runs procedures with the recorder on this runner. A quiet one (a short refresh
    // every second) keeps the wizard on the page while it runs but leaves the controls alone.
    void TrackExchanges(ProcedureRunner& runner, bool quiet = false);

private:
    struct Tracked {
        ProcedureRunner* runner;
        bool quiet;
    };
    std::vector<Tracked> runners_;
};

}  // namespace tesmar
