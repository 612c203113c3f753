#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <exception>
#include <optional>

#include "tesmar/clock/clock.h"
#include "tesmar/recorder/procedure.h"

namespace tesmar {

class WorkThread;

// Drives a procedure on the window's thread: each request goes to its session's line and the
// procedure goes on when the answer comes back as an event; a wait runs on the window's timer (as
// the clock times it); a prompt is shown to the session's operator. Nothing here waits for the
// line, so the window paints and takes input throughout. Work the procedure asks for runs on the
// work thread given, and the procedure goes on when it is done; without one it runs in place.
class ProcedureRunner : public QObject {
    Q_OBJECT

public:
    explicit ProcedureRunner(const Clock& clock, QObject* parent = nullptr,
                             WorkThread* work = nullptr);
    ~ProcedureRunner() override;

    // Begins driving the procedure, which must outlive the run. Refused (false) while a run goes
    // on: one procedure at a time. When the procedure ends without waiting for anything,
    // finished() is emitted before Run returns.
    bool Run(Procedure& procedure);
    // Stops the run at its next answer: at once while it waits or its prompt is held back, when
    // the answer is in while an exchange is under way (the answer is not handed on). The
    // procedure is told, and finished(false) follows.
    void Cancel();
    // Until finished() is emitted, also while a cancelled exchange is still under way.
    bool Running() const { return procedure_ != nullptr; }
    // Cancel() came while an exchange, work or prompt was under way: the run stops at its end.
    bool Stopping() const { return Running() && cancelAtAnswer_; }
    // While held, a prompt the procedure asks for waits (another question is open); once
    // released, it is shown.
    void HoldPrompts(bool hold);

signals:
    // A run began; finished() ends it.
    void started();
    // Whenever the procedure waits, and at its end, with its progress; none after a Cancel.
    void progressed(int steps);
    void finished(bool succeeded);
    // A piece of work the procedure asked for is done (on the work thread).
    void worked();

private:
    // Acts on what the procedure asks for, and on everything it asks for at once after it.
    void Go(Step step);
    void Answered(Reply reply);
    void Worked(std::exception_ptr failure);
    void TickNow();
    // Tells the procedure it is cancelled and ends the run.
    void Stop();
    // Shows the prompt the step asks for and hands the operator's answer on.
    Step Ask(const Step& step);

    const Clock& clock_;
    WorkThread* work_;
    QTimer timer_;
    Procedure* procedure_ = nullptr;
    // Each run's number: an answer for an earlier run is dropped.
    std::uint64_t run_ = 0;
    bool exchanging_ = false;
    bool asking_ = false;
    bool cancelAtAnswer_ = false;
    bool holdPrompts_ = false;
    std::optional<Step> heldPrompt_;
    // Set while a request is handed to the line: a line that answers at once answers here.
    bool sending_ = false;
    std::optional<Reply> answeredAtOnce_;
};

}  // namespace tesmar
