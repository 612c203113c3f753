/*
 * Turns the steps a procedure returns into requests, waits, prompts and work, and feeds each
 * outcome back to get the next step. Run starts the chain and Go loops for as long as outcomes are
 * there at once. When one is not, Go returns to the event loop, and TickNow, Answered, Worked or
 * HoldPrompts enters it again later. run_ changes at every start and end of a run, so callbacks
 * and code resuming after a signal can tell that their run is over.
 */
#include "tesmar/ui/adapters/procedure_runner.h"

#include <QPointer>
#include <utility>

#include "tesmar/recorder/recorder_session.h"
#include "tesmar/ui/adapters/work_thread.h"

namespace tesmar {

ProcedureRunner::ProcedureRunner(const Clock& clock, QObject* parent, WorkThread* work)
    : QObject(parent), clock_(clock), work_(work) {
    // Go starts the timer anew for each wait. A repeating timer would call Tick again while the
    // procedure was already busy with an exchange or a prompt.
    timer_.setSingleShot(true);
    // Whole-second steps must not drift by the timer's coarse rounding.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ProcedureRunner::TickNow);
}

ProcedureRunner::~ProcedureRunner() {
    // An answer still on its way finds no run.
    ++run_;
}

bool ProcedureRunner::Run(Procedure& procedure) {
    if (Running()) {
        return false;
    }
    // Set before started() is emitted, so that slots already see Running() as true.
    procedure_ = &procedure;
    ++run_;
    cancelAtAnswer_ = false;
    emit started();
    Go(procedure.Start());
    return true;
}

void ProcedureRunner::Cancel() {
    if (!Running()) {
        return;
    }
    // The step under way cannot be broken off, so the wish is only noted; Answered, Worked or Go
    // acts on it when the outcome is in.
    if (exchanging_ || asking_) {
        cancelAtAnswer_ = true;
        return;
    }
    Stop();
}

void ProcedureRunner::HoldPrompts(bool hold) {
    holdPrompts_ = hold;
    if (!hold && heldPrompt_ && Running()) {
        // Moved out and cleared before Go, because showing the prompt runs the event loop, and a
        // second release in that time must not show it again.
        Step step = std::move(*heldPrompt_);
        heldPrompt_.reset();
        Go(std::move(step));
    }
}

void ProcedureRunner::Stop() {
    timer_.stop();
    heldPrompt_.reset();
    exchanging_ = false;
    cancelAtAnswer_ = false;
    // From here on, callbacks that captured the old number no longer match and do nothing.
    ++run_;
    // Cleared before the procedure is told and finished() is emitted, so a slot sees Running() as
    // false and may start the next run. Callers make sure that a run is on, since the pointer is
    // used untested.
    Procedure* cancelled = std::exchange(procedure_, nullptr);
    cancelled->Cancel();
    emit finished(false);
}

void ProcedureRunner::TickNow() {
    if (Running()) {
        Go(procedure_->Tick());
    }
}

void ProcedureRunner::Answered(Reply reply) {
    // The line answered from within Send. Go is still on the stack, so the reply is left for its
    // loop instead of entering Go a second time.
    if (sending_) {
        answeredAtOnce_ = std::move(reply);
        return;
    }
    exchanging_ = false;
    if (cancelAtAnswer_) {
        Stop();
        return;
    }
    Go(procedure_->Answered(std::move(reply)));
}

void ProcedureRunner::Worked(std::exception_ptr failure) {
    exchanging_ = false;
    const QPointer<ProcedureRunner> self(this);
    // A slot of worked() may cancel the run or delete the runner. As exchanging_ is already false,
    // such a Cancel stops at once and changes run_, which the test below notices.
    const std::uint64_t run = run_;
    emit worked();
    if (!self || run_ != run) {
        return;
    }
    if (cancelAtAnswer_) {
        Stop();
        return;
    }
    Go(procedure_->Worked(std::move(failure)));
}

Step ProcedureRunner::Ask(const Step& step) {
    // Makes a Cancel that arrives while the dialog is open wait for the answer.
    asking_ = true;
    Fed answer = AskOperator(step);
    asking_ = false;
    return procedure_->Resume(std::move(answer));
}

void ProcedureRunner::Go(Step step) {
    const QPointer<ProcedureRunner> self(this);
    for (;;) {
        switch (step.kind) {
            case Step::Kind::Again: {
                // A slot of progressed() may end the run; the timer must not be started for a run
                // that is over.
                const std::uint64_t run = run_;
                emit progressed(procedure_->Progress());
                if (self && run_ == run) {
                    timer_.start(clock_.TimerInterval(step.delay));
                }
                return;
            }
            case Step::Kind::Request: {
                exchanging_ = true;
                sending_ = true;
                answeredAtOnce_.reset();
                // The number is captured by value: if run 3 is stopped, run_ becomes 4 and a late
                // answer to run 3 is dropped.
                step.session->Line().Send(step.request, [self, run = run_](Reply reply) {
                    if (self && self->run_ == run) {
                        self->Answered(std::move(reply));
                    }
                });
                sending_ = false;
                if (!answeredAtOnce_) {
                    return;  // the answer comes as an event
                }
                exchanging_ = false;
                // Handled in the loop, so a long series of immediate answers does not deepen the
                // stack.
                Reply reply = std::move(*answeredAtOnce_);
                answeredAtOnce_.reset();
                step = procedure_->Answered(std::move(reply));
                break;
            }
            case Step::Kind::Work: {
                if (!work_) {
                    // An exception is caught and handed to the procedure, which thus learns of a
                    // failure through Worked just as it does with a work thread.
                    std::exception_ptr failure;
                    try {
                        step.work();
                    } catch (...) {
                        failure = std::current_exception();
                    }
                    step = procedure_->Worked(std::move(failure));
                    break;
                }
                // The procedure waits for its work as for an exchange: Cancel stops it once the
                // work is done, never in the middle of it.
                exchanging_ = true;
                work_->Post(std::move(step.work), [self, run = run_](std::exception_ptr failure) {
                    if (self && self->run_ == run) {
                        self->Worked(std::move(failure));
                    }
                });
                return;
            }
            case Step::Kind::Message:
            case Step::Kind::Password:
            case Step::Kind::SerialNumber: {
                if (holdPrompts_) {
                    // No timer runs meanwhile; the run rests until HoldPrompts(false) or Cancel.
                    heldPrompt_ = std::move(step);
                    return;
                }
                const std::uint64_t run = run_;
                Step next = Ask(step);
                // A modal prompt runs the event loop: the runner may be gone or stopped by now.
                if (!self || run_ != run) {
                    return;
                }
                // The answer has already gone to the procedure through Resume; the step it
                // returned is dropped.
                if (cancelAtAnswer_) {
                    Stop();
                    return;
                }
                step = std::move(next);
                break;
            }
            case Step::Kind::Succeeded:
            case Step::Kind::Failed: {
                const std::uint64_t run = run_;
                emit progressed(procedure_->Progress());
                if (!self || run_ != run) {
                    return;
                }
                // The run is closed before finished() is emitted, so a slot may call Run again
                // right away. step is a local copy and still holds the result.
                procedure_ = nullptr;
                ++run_;
                emit finished(step.Succeeded());
                return;
            }
        }
    }
}

}  // namespace tesmar
