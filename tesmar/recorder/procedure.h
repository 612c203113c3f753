#pragma once

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "tesmar/core/operator_prompts.h"
#include "tesmar/recorder/recorder_request.h"

namespace tesmar {

class RecorderSession;

// A message box a procedure asks for.
struct MessagePrompt {
    std::string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    std::string caption = kMessageCaption;
};

// What a procedure wants next: an exchange with the recorder of a session, a message box or the
// password dialog for that session's operator, the serial-number dialog, a wait, work done away
// from the window's thread (writing files), or its end.
struct Step {
    enum class Kind { Again, Request, Message, Password, SerialNumber, Work, Succeeded, Failed };

    Kind kind = Kind::Failed;
    std::chrono::milliseconds delay{0};  // Again
    RecorderSession* session = nullptr;  // Request, and Message or Password without `prompts`
    // Message, Password and SerialNumber of a procedure that asks its operator without a session.
    OperatorPrompts* prompts = nullptr;
    Request request;
    MessagePrompt message;
    // Work: runs on whatever thread the driver chooses, never touching a window; the procedure
    // does nothing else until it is done.
    std::function<void()> work;

    static Step After(std::chrono::milliseconds delay);
    static Step Success() { return Ended(Kind::Succeeded); }
    static Step Failure() { return Ended(Kind::Failed); }
    static Step Send(RecorderSession& session, const Request& request);
    static Step Ask(RecorderSession& session, const MessagePrompt& message);
    static Step AskPassword(RecorderSession& session);
    static Step Ask(OperatorPrompts& prompts, const MessagePrompt& message);
    static Step AskSerialNumber(OperatorPrompts& prompts);
    static Step Do(std::function<void()> work);

    // Whom a Message, Password or SerialNumber step asks.
    OperatorPrompts& Operator() const;

    bool Finished() const { return kind == Kind::Succeeded || kind == Kind::Failed; }
    bool Succeeded() const { return kind == Kind::Succeeded; }

private:
    static Step Ended(Kind kind);
};

// What answers a step: the completed exchange, the operator's answer or password; nothing for a
// wait that has passed.
struct Fed {
    Reply reply;
    Answer answer = Answer::Ok;
    std::optional<std::uint32_t> password;
    std::int32_t serialNumber = 0;
    std::exception_ptr workFailure;  // what the work threw; thrown again inside the procedure
};

// An exchange with the recorder (connecting, a measurement run, a mode switch, a recording
// start) as a state machine that asks and is answered. Start() and each answer return the next
// Step; whoever drives it (the window's runner, a test feeding answers) makes the exchange, shows
// the prompt or lets the wait pass, and hands the answer back. Nothing inside waits or blocks, so
// the window keeps painting and several recorders can be asked at once.
//
// A procedure writes its course as one coroutine, Run(), that co_awaits each thing it asks; the
// order of its requests, prompts and waits is the order of its code.
class Procedure {
public:
    Procedure() = default;
    virtual ~Procedure();
    // A procedure is handed over only before it starts: its course, once begun, belongs to it.
    Procedure(Procedure&&) noexcept {}
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;

    // Begins (again, from the top, when it ran before).
    Step Start();
    // The answer to what the last step asked.
    Step Resume(Fed fed);
    // The wait asked for has passed.
    Step Tick() { return Resume({}); }
    Step Answered(Reply reply);
    Step Answered(Answer answer);
    Step PasswordGiven(std::optional<std::uint32_t> password);
    Step SerialNumberGiven(std::int32_t number);
    // The work asked for is done; `failure` is what it threw, if anything.
    Step Worked(std::exception_ptr failure = nullptr);
    // The operator cancelled while the procedure waited for an answer; no answer follows.
    void Cancel();
    // Steps done so far, for a progress bar; 0 for procedures that show none.
    virtual int Progress() const { return 0; }

protected:
    class Body {
    public:
        struct promise_type {
            Step ended = Step::Failure();
            std::exception_ptr failure;

            Body get_return_object() {
                return Body(std::coroutine_handle<promise_type>::from_promise(*this));
            }
            std::suspend_always initial_suspend() noexcept { return {}; }
            std::suspend_always final_suspend() noexcept { return {}; }
            void return_value(Step step) { ended = std::move(step); }
            void unhandled_exception() { failure = std::current_exception(); }
        };

        Body() = default;
        explicit Body(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
        Body(Body&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
        Body& operator=(Body&& other) noexcept;
        ~Body();

        std::coroutine_handle<promise_type> Handle() const { return handle_; }

    private:
        std::coroutine_handle<promise_type> handle_;
    };

    // What Run() co_awaits; each keeps only the procedure it belongs to.
    struct ReplyAwaiter {
        Procedure* procedure;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        Reply await_resume() const { return std::move(procedure->fed_.reply); }
    };
    struct AnswerAwaiter {
        Procedure* procedure;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        Answer await_resume() const { return procedure->fed_.answer; }
    };
    struct PasswordAwaiter {
        Procedure* procedure;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        std::optional<std::uint32_t> await_resume() const { return procedure->fed_.password; }
    };
    struct SerialNumberAwaiter {
        Procedure* procedure;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        std::int32_t await_resume() const { return procedure->fed_.serialNumber; }
    };
    struct WorkAwaiter {
        Procedure* procedure;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const {
            if (procedure->fed_.workFailure) {
                std::rethrow_exception(std::exchange(procedure->fed_.workFailure, nullptr));
            }
        }
    };
    struct PauseAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };
    struct InnerAwaiter {
        Procedure* procedure;
        bool ended;  // the inner procedure ended at its start
        bool await_ready() const noexcept { return ended; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        Step await_resume() const { return procedure->innerEnd_; }
    };

    // The procedure's course, from Start() to its end (co_return the end step).
    virtual Body Run() = 0;
    // Called by Cancel() once the course is dropped: undo what must not stand half done.
    virtual void Cancelled() {}

    ReplyAwaiter Send(RecorderSession& session, const Request& request);
    AnswerAwaiter Tell(RecorderSession& session, const MessagePrompt& message);
    PasswordAwaiter AskPassword(RecorderSession& session);
    AnswerAwaiter Tell(OperatorPrompts& prompts, const MessagePrompt& message);
    SerialNumberAwaiter AskSerialNumber(OperatorPrompts& prompts);
    // Has `work` done away from the window's thread; whatever it throws is thrown here.
    WorkAwaiter Away(const std::function<void()>& work);
    PauseAwaiter Pause(std::chrono::milliseconds delay);
    // Runs another procedure inside this one: its asks are this one's until it ends; the
    // awaited value is its end step. It must outlive its run.
    InnerAwaiter Inner(Procedure& inner);

private:
    Step Continue();
    void Drop();

    Body body_;
    Step asked_;
    Fed fed_;
    Procedure* inner_ = nullptr;
    Step innerEnd_;
};

// Shows a Message, Password or SerialNumber step to whom it asks; the answer, to hand on with
// Procedure::Resume.
Fed AskOperator(const Step& step);

// Drives a procedure that asks only its operator and for work (no recorder, no waits) to its
// end on this thread: the work is done in place and the prompts are shown as they come. Its end
// step. A tool's or a test's way to run what the window runs on its runner.
Step RunInPlace(Procedure& procedure);

}  // namespace tesmar
