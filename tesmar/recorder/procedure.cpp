/*
 * Runs a procedure's coroutine as a series of questions and answers. Each asking helper stores a
 * Step in asked_ and returns an awaiter; the co_await suspends the course, and Continue() hands
 * the step to the driver. The driver's answer comes back through Resume() into fed_, from where
 * the awaiter delivers it to the course. There is one asked_ and one fed_ per procedure, so only
 * one question can be open at a time. While an inner procedure runs, answers go to it first.
 */
#include "tesmar/recorder/procedure.h"

#include <stdexcept>
#include <utility>

#include "tesmar/recorder/recorder_session.h"

namespace tesmar {

Step Step::After(std::chrono::milliseconds delay) {
    Step step;
    step.kind = Kind::Again;
    step.delay = delay;
    return step;
}

Step Step::Ended(Kind kind) {
    Step step;
    step.kind = kind;
    return step;
}

Step Step::Send(RecorderSession& session, const Request& request) {
    Step step;
    step.kind = Kind::Request;
    step.session = &session;
    step.request = request;
    return step;
}

Step Step::Ask(RecorderSession& session, const MessagePrompt& message) {
    Step step;
    step.kind = Kind::Message;
    step.session = &session;
    step.message = message;
    return step;
}

Step Step::AskPassword(RecorderSession& session) {
    Step step;
    step.kind = Kind::Password;
    step.session = &session;
    return step;
}

Step Step::Ask(OperatorPrompts& prompts, const MessagePrompt& message) {
    Step step;
    step.kind = Kind::Message;
    step.prompts = &prompts;
    step.message = message;
    return step;
}

Step Step::AskSerialNumber(OperatorPrompts& prompts) {
    Step step;
    step.kind = Kind::SerialNumber;
    step.prompts = &prompts;
    return step;
}

Step Step::Do(std::function<void()> work) {
    Step step;
    step.kind = Kind::Work;
    step.work = std::move(work);
    return step;
}

// Prompts given directly win over the session's; a step with neither must not get here, as the
// session is dereferenced.
OperatorPrompts& Step::Operator() const {
    return prompts ? *prompts : session->Prompts();
}

// The old coroutine frame is destroyed before the new one is taken, and the source is left empty,
// so a frame has one owner and is destroyed once.
Procedure::Body& Procedure::Body::operator=(Body&& other) noexcept {
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Procedure::Body::~Body() {
    if (handle_) {
        handle_.destroy();
    }
}

Procedure::~Procedure() {
    Drop();
}

void Procedure::Drop() {
    // The inner procedure goes first: it may be a local of this course, as LogIn is in
    // MeasurementRun::Run(), and destroying the body would leave inner_ pointing at a dead object.
    if (inner_) {
        std::exchange(inner_, nullptr)->Cancel();
    }
    body_ = Body();
}

Step Procedure::Start() {
    Drop();
    // Run() only creates the suspended course; its first line executes in Continue().
    body_ = Run();
    return Continue();
}

// An answer travels down to the innermost running procedure, and its next question travels back up
// unchanged. When the inner one ends, its end step is kept for the co_await and the outer course
// goes on within the same call. After the last reply to a LogIn, for example, the driver receives
// the outer procedure's next request, not LogIn's success.
Step Procedure::Resume(Fed fed) {
    if (inner_) {
        Step step = inner_->Resume(std::move(fed));
        if (!step.Finished()) {
            return step;
        }
        // Cleared before going on, because the outer course may now destroy the inner procedure or
        // start another.
        inner_ = nullptr;
        innerEnd_ = std::move(step);
        return Continue();
    }
    fed_ = std::move(fed);
    return Continue();
}

Step Procedure::Answered(Reply reply) {
    Fed fed;
    fed.reply = std::move(reply);
    return Resume(std::move(fed));
}

Step Procedure::Answered(Answer answer) {
    Fed fed;
    fed.answer = answer;
    return Resume(std::move(fed));
}

Step Procedure::PasswordGiven(std::optional<std::uint32_t> password) {
    Fed fed;
    fed.password = password;
    return Resume(std::move(fed));
}

Step Procedure::SerialNumberGiven(std::int32_t number) {
    Fed fed;
    fed.serialNumber = number;
    return Resume(std::move(fed));
}

Step Procedure::Worked(std::exception_ptr failure) {
    Fed fed;
    fed.workFailure = std::move(failure);
    return Resume(std::move(fed));
}

void Procedure::Cancel() {
    // An inner procedure's Cancelled() runs inside Drop(), so before this one's.
    Drop();
    Cancelled();
}

Step Procedure::Continue() {
    const auto handle = body_.Handle();
    // There is no course before Start() or after Cancel(); an answer arriving then just gets a
    // failure.
    if (!handle) {
        return Step::Failure();
    }
    // Resuming a finished coroutine is undefined behaviour, so a finished one repeats its end step
    // instead.
    if (!handle.done()) {
        handle.resume();
    }
    auto& promise = handle.promise();
    if (promise.failure) {
        // An exception that escapes Run() reaches the driver out of Start() or Resume(), once;
        // later calls return the default failure step.
        std::rethrow_exception(std::exchange(promise.failure, nullptr));
    }
    return handle.done() ? promise.ended : asked_;
}

Procedure::ReplyAwaiter Procedure::Send(RecorderSession& session, const Request& request) {
    // Nothing is sent yet: the request leaves when the driver receives this step.
    asked_ = Step::Send(session, request);
    return {this};
}

Procedure::AnswerAwaiter Procedure::Tell(RecorderSession& session, const MessagePrompt& message) {
    asked_ = Step::Ask(session, message);
    return {this};
}

Procedure::PasswordAwaiter Procedure::AskPassword(RecorderSession& session) {
    asked_ = Step::AskPassword(session);
    return {this};
}

Procedure::AnswerAwaiter Procedure::Tell(OperatorPrompts& prompts, const MessagePrompt& message) {
    asked_ = Step::Ask(prompts, message);
    return {this};
}

Procedure::SerialNumberAwaiter Procedure::AskSerialNumber(OperatorPrompts& prompts) {
    asked_ = Step::AskSerialNumber(prompts);
    return {this};
}

Procedure::WorkAwaiter Procedure::Away(const std::function<void()>& work) {
    asked_ = Step::Do(work);
    return {this};
}

Procedure::PauseAwaiter Procedure::Pause(std::chrono::milliseconds delay) {
    asked_ = Step::After(delay);
    return {};
}

// Starts the inner procedure at once. If it ends without asking anything, the awaiter is ready and
// the outer course continues without suspending; otherwise the inner one's first question becomes
// this one's.
Procedure::InnerAwaiter Procedure::Inner(Procedure& inner) {
    Step step = inner.Start();
    if (step.Finished()) {
        innerEnd_ = std::move(step);
        return {this, true};
    }
    inner_ = &inner;
    asked_ = std::move(step);
    return {this, false};
}

Fed AskOperator(const Step& step) {
    OperatorPrompts& prompts = step.Operator();
    Fed fed;
    if (step.kind == Step::Kind::Password) {
        fed.password = prompts.Password();
    } else if (step.kind == Step::Kind::SerialNumber) {
        fed.serialNumber = prompts.SerialNumber();
    } else {
        const MessagePrompt& m = step.message;
        fed.answer = prompts.Message(m.text, m.icon, m.buttons, m.caption);
    }
    return fed;
}

Step RunInPlace(Procedure& procedure) {
    Step step = procedure.Start();
    while (!step.Finished()) {
        switch (step.kind) {
            case Step::Kind::Work: {
                std::exception_ptr failure;
                try {
                    step.work();
                } catch (...) {
                    // Carried back rather than thrown here, so that it surfaces at the co_await of
                    // Away(), where the procedure can catch it.
                    failure = std::current_exception();
                }
                step = procedure.Worked(std::move(failure));
                break;
            }
            case Step::Kind::Message:
            case Step::Kind::Password:
            case Step::Kind::SerialNumber:
                step = procedure.Resume(AskOperator(step));
                break;
            default:
                // Cancelled before throwing, so that Cancelled() can undo what is half done.
                procedure.Cancel();
                throw std::logic_error("a procedure run in place asked for the recorder or a wait");
        }
    }
    return step;
}

}  // namespace tesmar
