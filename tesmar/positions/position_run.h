#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "tesmar/clock/clock.h"
#include "tesmar/recorder/procedure.h"
#include "tesmar/recorder/recorder_polling.h"

namespace tesmar {

// One position's procedure inside a bench run, so that a fault stays in its position. It asks
// what its procedure asks, with two differences:
//  * what the procedure would tell the operator about a failure (a message that asks no
//    question: its recorder silent, an exchange refused, its password refused) does not stop
//    the bench with a dialog: it becomes the position's fault, named with the position, the
//    failure's own choice (Cancel, Ok) is taken, and the procedure may end on what it has, but
//    anything more it asks ends it;
//  * a recorder that keeps answering busy for kBusyLimit is taken out the same way, with the
//    text of its busy answer (a single run asks again without end; a bench cannot wait for one
//    position forever while it holds the others' line).
// Questions (Yes/No, Ok/Cancel), passwords and serial numbers go to the operator as asked.
// The one position of a bench of one is the single recorder: everything goes to the operator as
// asked, and a busy recorder is asked again without end, as a single run does.
//
// It also keeps the position's bench time: every wait its procedure asked for, at its full
// length, and every exchange from the moment it was sent to its answer, including the time the
// request waited behind the other positions on a shared line.
class PositionRun final : public Procedure {
public:
    static constexpr std::chrono::milliseconds kBusyLimit = kPollLimit;

    // `alone`: the one position of a bench of one.
    PositionRun(int number, std::unique_ptr<Procedure> procedure, const Clock& clock,
                bool alone = false);

    int Number() const { return number_; }
    Procedure& Inner() const { return *procedure_; }
    int Progress() const override { return procedure_->Progress(); }

    // The position's fault, naming it ("Место N: ..."); none while it has none.
    const std::optional<std::string>& Fault() const { return fault_; }

    std::chrono::milliseconds Waited() const { return waited_; }
    std::chrono::microseconds OnLine() const { return onLine_; }
    std::chrono::microseconds BenchTime() const { return waited_ + onLine_; }

private:
    Body Run() override;
    void Cancelled() override;

    int number_;
    std::unique_ptr<Procedure> procedure_;
    const Clock& clock_;
    bool alone_;
    std::optional<std::string> fault_;
    std::chrono::milliseconds waited_{0};
    std::chrono::microseconds onLine_{0};
};

}  // namespace tesmar
