#include "tesmar/recorder/recorder_polling.h"

#include "tesmar/link/modbus_pdu.h"

namespace tesmar {

bool IsRecorderBusy(const LinkError& error) {
    if (error.code == LinkErrorCode::Timeout) {
        return true;
    }
    return error.code == LinkErrorCode::Exception &&
           (error.number == kExceptionServerFailure || error.number == kExceptionServerBusy);
}

}  // namespace tesmar
