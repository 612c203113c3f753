#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tesmar {

enum class Parity { None, Even, Odd };

struct LineSettings {
    std::string port;  // "COMn" or a device path
    int baud = 115200;
    Parity parity = Parity::Even;
    int dataBits = 7;
    int stopBits = 2;
    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

// "PORT,BAUD,PARITY,BITS,STOP" as in "COM1,115200,E,7,2"; parity N, E or O; 7 or 8 data bits
// (the only sizes that carry Modbus); 1 or 2 stop bits. Nothing when the text is not of that form.
std::optional<LineSettings> ParseLineSettings(std::string_view text);

// "COMn" names /dev/ttyS(n-1); anything else is taken as a device path.
std::string PortDevicePath(std::string_view port);

}  // namespace tesmar
