#pragma once

#include <chrono>

#include "tesmar/link/link_error.h"

namespace tesmar {

// True for the failures that mean the recorder is busy and the read is to be repeated:
// exceptions 4 and 6 and a reply that did not come in time.
bool IsRecorderBusy(const LinkError& error);

// While the recorder answers busy, or has not yet confirmed a mode step, the mode register is
// read again after a pause, until this much time has passed on the monotonic clock: a limit in
// time, not in polls, since on a real line a busy poll can itself take a second.
inline constexpr std::chrono::milliseconds kPollPause{100};
inline constexpr std::chrono::seconds kPollLimit{60};

}  // namespace tesmar
