/*
 * Finds the Modbus function for a server call by scanning kServerCallMap for its call and code.
 */
#include "tesmar/link/server_calls.h"

namespace tesmar {

std::optional<std::uint8_t> ModbusFunctionFor(ServerCall call, int code) {
    for (const auto& m : kServerCallMap) {
        if (m.call == call && m.code == code) {
            return m.modbusFunction;
        }
    }
    return std::nullopt;
}

}  // namespace tesmar
