#pragma once

#include <cstddef>
#include <deque>
#include <utility>

#include "tesmar/link/modbus_server.h"
#include "tesmar/recorder/recorder_line.h"

namespace tesmar::testing {

// A recorder line whose answers come when the test lets them, as a worker's would come later:
// while held, each request waits in order until AnswerNext() makes it on the model and hands the
// reply back; not held, it is answered at once.
class HeldLine final : public RecorderLine {
public:
    explicit HeldLine(ModbusServer& server) : server_(server) {}

    bool hold = false;

    void Send(const Request& request, Answered answered) override {
        waiting_.emplace_back(request, std::move(answered));
        if (!hold) {
            while (AnswerNext()) {
            }
        }
    }

    std::size_t Waiting() const { return waiting_.size(); }
    const Request& Next() const { return waiting_.front().first; }

    // Answers the oldest request waiting; false when none waits.
    bool AnswerNext() {
        if (waiting_.empty()) {
            return false;
        }
        auto [request, answered] = std::move(waiting_.front());
        waiting_.pop_front();
        Reply reply = Execute(server_, request);
        if (answered) {
            answered(std::move(reply));
        }
        return true;
    }

private:
    ModbusServer& server_;
    std::deque<std::pair<Request, Answered>> waiting_;
};

}  // namespace tesmar::testing
