#pragma once

#include <chrono>

#include "tesmar/link/link_error.h"

namespace tesmar {

// The recorder's own answer that it is busy ("Modbus: Exeption 6"): the same request is simply
// repeated after a pause. A measurement run retries on this answer only; any other failure is
// the operator's to retry, since a minute's readings must not go on silently over a dead line.
bool IsBusyReply(const LinkError& error);

// While the mode is polled, also exception 4 and a reply that did not come in time mean the
// recorder is busy switching modes: the read is repeated until the polling limit.
bool IsRecorderBusy(const LinkError& error);

// While the recorder answers busy, or has not yet confirmed a mode step, the mode register is
// read again after a pause, until this much time has passed on the monotonic clock: a limit in
// time, not in polls, since on a real line a busy poll can itself take a second.
inline constexpr std::chrono::milliseconds kPollPause{100};
inline constexpr std::chrono::seconds kPollLimit{60};

}  // namespace tesmar
