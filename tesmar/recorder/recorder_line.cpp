/*
 * Makes the exchange inside Send, so the callback, if there is one, runs before Send returns.
 */
#include "tesmar/recorder/recorder_line.h"

namespace tesmar {

void DirectLine::Send(const Request& request, Answered answered) {
    Reply reply = Execute(server_, request);
    if (answered) {
        answered(std::move(reply));
    }
}

}  // namespace tesmar
