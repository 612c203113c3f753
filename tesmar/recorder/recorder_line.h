#pragma once

#include <functional>

#include "tesmar/link/modbus_server.h"
#include "tesmar/recorder/recorder_request.h"

namespace tesmar {

// The worker of one recorder line: it makes the exchanges it is sent, one at a time in the order
// sent, and hands each answer to `answered` on the sender's thread. The window's worker answers
// later, as a queued event; a line over an in-memory recorder may answer before Send returns.
class RecorderLine {
public:
    using Answered = std::function<void(Reply)>;

    virtual ~RecorderLine() = default;
    virtual void Send(const Request& request, Answered answered) = 0;
};

// A line whose client is called at once on the sender's thread: for tools, tests and the
// in-memory recorder, where an exchange takes no time.
class DirectLine final : public RecorderLine {
public:
    explicit DirectLine(ModbusServer& server) : server_(server) {}

    void Send(const Request& request, Answered answered) override;

private:
    ModbusServer& server_;
};

}  // namespace tesmar
