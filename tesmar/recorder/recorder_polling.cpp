/*
 * Sorts link failures by whether a request is worth repeating; IsRecorderBusy accepts all that
 * IsBusyReply does, plus timeouts and the server failure exception.
 */
#include "tesmar/recorder/recorder_polling.h"

#include "tesmar/link/modbus_pdu.h"

namespace tesmar {

bool IsBusyReply(const LinkError& error) {
    return error.code == LinkErrorCode::Exception && error.number == kExceptionServerBusy;
}

bool IsRecorderBusy(const LinkError& error) {
    return IsBusyReply(error) || error.code == LinkErrorCode::Timeout ||
           (error.code == LinkErrorCode::Exception && error.number == kExceptionServerFailure);
}

}  // namespace tesmar
