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
    RunStep(&Procedure::Start);
}

void ProcedureRunner::Cancel() {
    if (!Running()) {
        return;
    }
    timer_.stop();
    if (inStep_) {
        cancelAfterStep_ = true;
        return;
    }
    Stop();
}

void ProcedureRunner::Stop() {
    Procedure* cancelled = std::exchange(procedure_, nullptr);
    cancelled->Cancel();
    emit finished(false);
}

void ProcedureRunner::TickNow() {
    if (Running()) {
        RunStep(&Procedure::Tick);
    }
}

void ProcedureRunner::RunStep(Step (Procedure::*step)()) {
    inStep_ = true;
    const Step next = (procedure_->*step)();
    inStep_ = false;
    const bool cancelled = std::exchange(cancelAfterStep_, false);
    if (cancelled && !next.Finished()) {
        Stop();
        return;
    }
    emit progressed(procedure_->Progress());
    if (next.Finished()) {
        procedure_ = nullptr;
        emit finished(next.Succeeded());
    } else {
        timer_.start(clock_.TimerInterval(next.delay));
    }
}

}  // namespace tesmar
