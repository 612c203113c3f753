#pragma once

#include <chrono>

namespace tesmar {

// What a procedure wants once one of its steps is done: another step after a delay, or the end.
struct Step {
    enum class Kind { Again, Succeeded, Failed };

    Kind kind = Kind::Failed;
    std::chrono::milliseconds delay{0};

    static constexpr Step After(std::chrono::milliseconds delay) { return {Kind::Again, delay}; }
    static constexpr Step Success() { return {Kind::Succeeded, {}}; }
    static constexpr Step Failure() { return {Kind::Failed, {}}; }

    constexpr bool Finished() const { return kind != Kind::Again; }
    constexpr bool Succeeded() const { return kind == Kind::Succeeded; }
};

// A timed exchange with the recorder (a measurement run, a mode switch, a recording start) as a
// state machine. The caller runs Start() at once and then Tick() each time the delay the last
// step asked for has passed, until a step finishes. Nothing inside waits: the caller owns the
// timer (the window's, or a fake clock in tests), so the window keeps painting between steps
// and Cancel answers at once. A step may still make one call to the recorder or ask the operator.
class Procedure {
public:
    virtual ~Procedure() = default;

    virtual Step Start() = 0;
    virtual Step Tick() = 0;
    // The operator cancelled between two steps; no further Tick() follows.
    virtual void Cancel() {}
    // Steps done so far, for a progress bar; 0 for procedures that show none.
    virtual int Progress() const { return 0; }
};

}  // namespace tesmar
