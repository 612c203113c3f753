#pragma once

#include <QObject>
#include <QTimer>

#include "tesmar/core/clock.h"
#include "tesmar/recorder/procedure.h"

namespace tesmar {

// Drives a procedure with the window's own timer: Start() at once, then Tick() each time the
// delay it asked for has passed (as the clock times it). Between steps the event loop runs, so the
// window paints and a Cancel reaches the procedure before its next step. The event loop also runs
// inside a step, while it waits for an exchange or a prompt: a Cancel that comes then waits for
// the step to end, so a procedure is never told to stop in the middle of one.
class ProcedureRunner : public QObject {
    Q_OBJECT

public:
    explicit ProcedureRunner(const Clock& clock, QObject* parent = nullptr);

    // Begins driving the procedure, which must outlive the run. A run still going is cancelled
    // first. When the first step already ends it, finished() is emitted before Run returns.
    void Run(Procedure& procedure);
    // Stops between two steps: the procedure is told, and finished(false) follows, at once or,
    // during a step, when the step has ended (unless it ended the run itself).
    void Cancel();
    // Until finished() is emitted, also while a cancelled step is still ending.
    bool Running() const { return procedure_ != nullptr; }

signals:
    // A run began; finished() ends it.
    void started();
    // After every step, with the procedure's progress; none after a step ended by a Cancel.
    void progressed(int steps);
    void finished(bool succeeded);

private:
    // Runs one step of the procedure and acts on what it asks for.
    void RunStep(Step (Procedure::*step)());
    void TickNow();
    // Tells the procedure it is cancelled and ends the run.
    void Stop();

    const Clock& clock_;
    QTimer timer_;
    Procedure* procedure_ = nullptr;
    bool inStep_ = false;
    bool cancelAfterStep_ = false;
};

}  // namespace tesmar
