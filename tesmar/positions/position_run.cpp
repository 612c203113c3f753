/*
 * Runs a position's procedure as a coroutine that stands between it and the driver: it takes each
 * step the procedure returns, carries it out through the driver and hands the result back for the
 * next step. On the way it adds up waits and line time, and turns failure messages and endless
 * busy answers into fault_. A set fault_ makes the run end in failure, and BenchRun::Ended() reads
 * it to take the position out.
 */
#include "tesmar/positions/position_run.h"

#include <exception>
#include <utility>

#include "tesmar/positions/bench.h"

namespace tesmar {

namespace {

// A message that asks the operator to decide something, rather than telling why the procedure
// cannot go on.
bool IsQuestion(const MessagePrompt& message) {
    // Ok and Retry/Cancel messages are therefore treated as failures, not questions.
    return message.buttons == MessageButtons::YesNo || message.buttons == MessageButtons::OkCancel;
}

}  // namespace

PositionRun::PositionRun(int number, std::unique_ptr<Procedure> procedure, const Clock& clock,
                         bool alone)
    : number_(number), procedure_(std::move(procedure)), clock_(clock), alone_(alone) {}

void PositionRun::Cancelled() {
    procedure_->Cancel();
}

Procedure::Body PositionRun::Run() {
    // Cleared here so that a second start does not carry over the fault and times of the one
    // before.
    fault_.reset();
    waited_ = {};
    onLine_ = {};
    std::optional<std::chrono::steady_clock::time_point> busySince;
    Step step = procedure_->Start();
    while (!step.Finished()) {
        if (fault_) {
            // Taken out: the procedure may end on what it has, never ask on.
            procedure_->Cancel();
            co_return Step::Failure();
        }
        switch (step.kind) {
            case Step::Kind::Again:
                // Counted before the pause, at the length asked for, however long the pause really
                // lasts.
                waited_ += step.delay;
                co_await Pause(step.delay);
                step = procedure_->Tick();
                break;
            case Step::Kind::Request: {
                // Taken before the request is queued, so waiting behind other positions counts as
                // line time and towards the busy limit.
                const auto sent = clock_.Monotonic();
                Reply reply = co_await Send(*step.session, step.request);
                const auto answered = clock_.Monotonic();
                onLine_ += std::chrono::duration_cast<std::chrono::microseconds>(answered - sent);
                // Measures an unbroken series of busy answers from the sending of its first
                // request. Pauses between requests do not reset it, any other answer does, and the
                // first busy answer alone cannot take the position out.
                if (alone_ || !IsBusyReply(reply.error)) {
                    busySince.reset();
                } else if (!busySince) {
                    busySince = sent;
                } else if (answered - *busySince >= kBusyLimit) {
                    fault_ = PositionText(number_, reply.ErrorText());
                    procedure_->Cancel();
                    co_return Step::Failure();
                }
                step = procedure_->Answered(std::move(reply));
                break;
            }
            case Step::Kind::Message: {
                const MessagePrompt message = step.message;
                if (!alone_ && !IsQuestion(message)) {
                    fault_ = PositionText(number_, message.text);
                    // Cancel refuses the retry, so the procedure can wind up; if it returns
                    // another unfinished step instead, the check at the top of the loop ends it.
                    const Answer choice = message.buttons == MessageButtons::RetryCancel
                                              ? Answer::Cancel
                                              : Answer::Ok;
                    step = procedure_->Answered(choice);
                    break;
                }
                Answer answer = Answer::Ok;
                if (step.prompts) {
                    answer = co_await Tell(*step.prompts, message);
                } else {
                    answer = co_await Tell(*step.session, message);
                }
                step = procedure_->Answered(answer);
                break;
            }
            case Step::Kind::Password: {
                const std::optional<std::uint32_t> password = co_await AskPassword(*step.session);
                step = procedure_->PasswordGiven(password);
                break;
            }
            case Step::Kind::SerialNumber: {
                const std::int32_t number = co_await AskSerialNumber(*step.prompts);
                step = procedure_->SerialNumberGiven(number);
                break;
            }
            case Step::Kind::Work: {
                // The exception is kept and handed on after the handler, because co_await may not
                // stand in a catch block and an exception from Worked() itself must not pass for a
                // failure of the work. Null means the work succeeded.
                std::exception_ptr failure;
                try {
                    co_await Away(step.work);
                } catch (...) {
                    failure = std::current_exception();
                }
                step = procedure_->Worked(failure);
                break;
            }
            default:
                break;
        }
    }
    // A procedure may end successfully on what it has after a fault; the run still reports
    // failure, so Succeeded() leaves the position out.
    co_return fault_ ? Step::Failure() : step;
}

}  // namespace tesmar
