#pragma once

#include <QObject>
#include <QTimer>

#include "tesmar/core/clock.h"
#include "tesmar/recorder/procedure.h"

namespace tesmar {

// Drives a procedure with the window's own timer: Start() at once, then Tick() each time the
// delay it asked for has passed (as the clock times it). Between steps the event loop runs, so the
// window paints and a Cancel reaches the procedure before its next step.
class ProcedureRunner : public QObject {
    Q_OBJECT

public:
    explicit ProcedureRunner(const Clock& clock, QObject* parent = nullptr);

    // Begins driving the procedure, which must outlive the run. A run still going is cancelled
    // first. When the first step already ends it, finished() is emitted before Run returns.
    void Run(Procedure& procedure);
    // Stops between two steps: the procedure is told, and finished(false) follows.
    void Cancel();
    bool Running() const { return procedure_ != nullptr; }

signals:
    // A run began; finished() ends it.
    void started();
    // After every step, with the procedure's progress.
    void progressed(int steps);
    void finished(bool succeeded);

private:
    void Handle(Step step);
    void TickNow();

    const Clock& clock_;
    QTimer timer_;
    Procedure* procedure_ = nullptr;
};

}  // namespace tesmar
