#pragma once

#include <string>
#include <string_view>

namespace linkset {

inline constexpr std::string_view kProgramName = "Linkset";

enum class MessageId {
    NotVm714,
    DataWritten,
    AddressTooLarge,
    AddressZero,
    PortUnavailable,
};

enum class MessageIcon { None, Stop };

struct Message {
    MessageId id;
    std::string text;
    // Information carries the program's name; input and port errors an empty caption.
    std::string caption;
    MessageIcon icon;
};

// portName is shown only by PortUnavailable ("COM3", or a device path).
Message MakeMessage(MessageId id, std::string_view portName = {});

}  // namespace linkset
