/*
 * Turns on frame tracing for debugging, otherwise leaves the level unchanged.
 */
#include "tesmar/link/modbus_server.h"

namespace tesmar {

void AttachServer(ModbusServer& server, bool debugFlag) {
    if (debugFlag) {
        server.SetTrace(kTraceFrames);
    }
}

}  // namespace tesmar
