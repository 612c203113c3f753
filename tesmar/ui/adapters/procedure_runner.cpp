#include "tesmar/ui/adapters/procedure_runner.h"

#include <utility>

namespace tesmar {

ProcedureRunner::ProcedureRunner(const Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock) {
    timer_.setSingleShot(true);
    // Whole-second steps must not drift by the timer's coarse rounding.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ProcedureRunner::TickNow);
}

void ProcedureRunner::Run(Procedure& procedure) {
    if (Running()) {
        Cancel();
    }
    procedure_ = &procedure;
    emit started();
    Handle(procedure.Start());
}

void ProcedureRunner::Cancel() {
    if (!Running()) {
        return;
    }
    timer_.stop();
    Procedure* cancelled = std::exchange(procedure_, nullptr);
    cancelled->Cancel();
    emit finished(false);
}

void ProcedureRunner::TickNow() {
    if (Running()) {
        Handle(procedure_->Tick());
    }
}

void ProcedureRunner::Handle(Step step) {
    // A step may have shown a message box whose answer cancelled the run meanwhile.
    if (!Running()) {
        return;
    }
    emit progressed(procedure_->Progress());
    if (step.Finished()) {
        procedure_ = nullptr;
        emit finished(step.Succeeded());
        return;
    }
    timer_.start(clock_.TimerInterval(step.delay));
}

}  // namespace tesmar
