#pragma once

// The independent Modbus peer is Debian's pymodbus under /usr/bin/python3 (the python3 first on
// PATH may be another interpreter without it).

#include <cstdio>
#include <string>

namespace bench::testing {

// Why the peer cannot run here, with what to install; empty when it can. A missing peer fails the
// test that needs it: it never passes or skips quietly.
inline std::string PythonPeerProblem() {
    FILE* pipe = popen(
        "/usr/bin/python3 -c 'import serial, serial_asyncio, pymodbus.client, pymodbus.server' "
        "2>&1",
        "r");
    if (!pipe) {
        return "cannot start /usr/bin/python3";
    }
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        output += buffer;
    }
    if (pclose(pipe) == 0) {
        return {};
    }
    return "the Modbus peer cannot run; scripts/setup installs python3-pymodbus, python3-serial "
           "and python3-serial-asyncio:\n" +
           output;
}

}  // namespace bench::testing
