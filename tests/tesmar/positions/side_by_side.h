#pragma once

// Driving several procedures side by side with the fake clock, over recorder lines that take
// the time a real line would: the bench's test doubles.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tesmar/link/line_settings.h"
#include "tesmar/link/server_calls.h"
#include "tesmar/positions/bench_run.h"
#include "tesmar/positions/line_capacity.h"
#include "tesmar/recorder/recorder_line.h"
#include "tests/support/fake_seams.h"
#include "tests/support/recorder_model.h"

namespace tesmar::testing {

using Micros = std::chrono::microseconds;

// Events at moments of the fake clock, run in time order (in the order given at one moment).
// A run that never ends fails its test at `limit` events instead of hanging it.
class EventQueue {
public:
    explicit EventQueue(FakeClock& clock) : clock_(clock) {}

    void After(Micros delay, std::function<void()> event) {
        events_.emplace(std::pair(clock_.monotonic + delay, next_++), std::move(event));
    }

    std::chrono::steady_clock::time_point Now() const { return clock_.monotonic; }

    void Run(long limit = 5'000'000) {
        for (long n = 0; !events_.empty(); ++n) {
            if (n == limit) {
                throw std::runtime_error("the events never end");
            }
            auto first = events_.begin();
            clock_.monotonic = first->first.first;
            auto event = std::move(first->second);
            events_.erase(first);
            event();
        }
    }

private:
    FakeClock& clock_;
    std::map<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>, std::function<void()>>
        events_;
    std::uint64_t next_ = 0;
};

// Recorders on one RS-485 line, each at its own address; nobody answers any other address.
class BusModel final : public ModbusServer {
public:
    std::map<int, ModbusServer*> at;
    std::vector<std::string> openedWith;
    bool portTaken = false;  // another program holds the port

    int OpenPort(const std::string& settings) override {
        openedWith.push_back(settings);
        if (portTaken) {
            last_ = MakeLinkError(LinkErrorCode::PortOpenFailed);
            return 0;
        }
        return 1;
    }
    LinkError LastError() const override { return last_; }
    void SetTrace(int) override {}
    int ReadRegisters(int address, int reg, int count, RegisterArray& values) override {
        return Route(address,
                     [&](ModbusServer& s) { return s.ReadRegisters(address, reg, count, values); });
    }
    int Identify(int address, Identification& values) override {
        return Route(address, [&](ModbusServer& s) { return s.Identify(address, values); });
    }
    int RegisterRequest(int address, int code, int reg, int count, RegisterArray& values) override {
        return Route(address, [&](ModbusServer& s) {
            return s.RegisterRequest(address, code, reg, count, values);
        });
    }
    int BlockRequest(int address, int code, int block, int offset, int count,
                     RegisterArray& values) override {
        return Route(address, [&](ModbusServer& s) {
            return s.BlockRequest(address, code, block, offset, count, values);
        });
    }

private:
    template <typename Call>
    int Route(int address, Call call) {
        const auto it = at.find(address);
        if (it == at.end()) {
            last_ = MakeLinkError(LinkErrorCode::Timeout);
            return 0;
        }
        const int result = call(*it->second);
        last_ = it->second->LastError();
        return result;
    }

    LinkError last_;
};

// The PDU sizes of an exchange, request and answer, as the client frames them.
inline std::pair<int, int> PduSizes(const Request& request) {
    const int words = static_cast<int>(request.values.Size());
    switch (request.kind) {
        case Request::Kind::OpenPort:
        case Request::Kind::Trace:
            return {0, 0};
        case Request::Kind::Identify:
            return {1, 28};
        case Request::Kind::BlockRequest:
            return request.code == kCodeWriteBlock ? std::pair(8 + 2 * words, 8)
                                                   : std::pair(8, 2 + 2 * words);
        default:
            return request.code == kCodeWriteReadRegisters
                       ? std::pair(10 + 2 * words, 2 + 2 * words)
                       : std::pair(5, 2 + 2 * request.count);
    }
}

// A line's worker over a modelled wire: one exchange at a time in the order sent, each taking
// its characters' time at the line's speed and the recorder's answer time, or the response
// timeout when nobody answers; the answer comes when that time has passed on the fake clock.
class WireLine final : public RecorderLine {
public:
    static constexpr Micros kResponseTimeout{1'000'000};

    struct Exchange {
        Request request;
        std::chrono::steady_clock::time_point start;
        std::chrono::steady_clock::time_point end;
        bool answered = false;
    };

    WireLine(ModbusServer& server, EventQueue& queue, LineSettings settings)
        : server_(server), queue_(queue), settings_(std::move(settings)) {}

    void Send(const Request& request, Answered answered) override {
        waiting_.emplace_back(request, std::move(answered));
        if (!busy_) {
            StartNext();
        }
    }

    const LineSettings& Settings() const { return settings_; }
    std::vector<Exchange> made;

private:
    void StartNext() {
        if (waiting_.empty()) {
            busy_ = false;
            return;
        }
        busy_ = true;
        auto [request, answered] = std::move(waiting_.front());
        waiting_.pop_front();
        Reply reply = Execute(server_, request);
        const auto [out, back] = PduSizes(request);
        Micros takes{0};
        if (reply.error.code == LinkErrorCode::Timeout) {
            takes = kResponseTimeout;
        } else if (out > 0) {
            takes = ExchangeDuration(settings_, out, back);
        }
        made.push_back({request, queue_.Now(), queue_.Now() + takes, reply.Ok()});
        queue_.After(takes, [this, answered, reply]() mutable {
            answered(std::move(reply));
            StartNext();
        });
    }

    ModbusServer& server_;
    EventQueue& queue_;
    LineSettings settings_;
    std::deque<std::pair<Request, Answered>> waiting_;
    bool busy_ = false;
};

// Drives procedures as many runners of the window would, one per procedure: requests go to the
// session's line, whose answer continues the procedure; a wait is an event that much later; a
// prompt is answered at once by the session's operator; work is done in place.
class SideBySide {
public:
    using Ended = std::function<void(const Step&)>;

    explicit SideBySide(EventQueue& queue) : queue_(queue) {}

    void Start(Procedure& procedure, Ended ended) {
        Go(procedure, procedure.Start(), std::make_shared<Ended>(std::move(ended)));
    }

    // Every run of the bench run, to their ends.
    static void Run(BenchRun& run, EventQueue& queue) {
        SideBySide driver(queue);
        for (PositionRun* each : run.Runs()) {
            driver.Start(*each, [&run, each](const Step& end) { run.Ended(*each, end); });
        }
        queue.Run();
        if (!run.Finished()) {
            throw std::logic_error("a position's run never ended");
        }
    }

private:
    void Go(Procedure& procedure, Step step, const std::shared_ptr<Ended>& ended) {
        for (;;) {
            switch (step.kind) {
                case Step::Kind::Again:
                    queue_.After(step.delay, [this, &procedure, ended] {
                        Go(procedure, procedure.Tick(), ended);
                    });
                    return;
                case Step::Kind::Request:
                    step.session->Line().Send(step.request, [this, &procedure, ended](Reply r) {
                        Go(procedure, procedure.Answered(std::move(r)), ended);
                    });
                    return;
                case Step::Kind::Message:
                case Step::Kind::Password:
                case Step::Kind::SerialNumber:
                    step = procedure.Resume(AskOperator(step));
                    break;
                case Step::Kind::Work:
                    step.work();
                    step = procedure.Worked();
                    break;
                default:
                    (*ended)(step);
                    return;
            }
        }
    }

    EventQueue& queue_;
};

}  // namespace tesmar::testing
