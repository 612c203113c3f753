#pragma once

#include <cstdint>

namespace tesmar {

// Raised inside a recorder operation when a server call returns 0 or a step cannot go on, and
// caught at the operation's top.
class CModbusError {
public:
    explicit CModbusError(std::int32_t showLastError) : showLastError_(showLastError) {}
    // 1: the server's last-error text is to be shown; 0: the operator knows already, or there
    // is nothing to show.
    std::int32_t ShowLastError() const { return showLastError_; }

private:
    std::int32_t showLastError_;
};

}  // namespace tesmar
