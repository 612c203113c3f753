#pragma once

#include <deque>
#include <vector>

#include "tesmar/link/transport.h"
#include "tests/support/fake_seams.h"

namespace tesmar::testing {

// A line whose far end answers each written frame with scripted bytes, handed out a few at a
// time. Silence costs no real time: it advances the fake clock by the whole timeout.
class FakeTransport final : public Transport {
public:
    explicit FakeTransport(FakeClock& clock) : clock_(clock) {}

    std::deque<std::vector<std::uint8_t>> answers;  // one per write; missing: silence
    std::vector<std::vector<std::uint8_t>> written;
    std::size_t chunk = 1;  // bytes per read
    int writeError = 0;
    bool readFails = false;

    int Write(std::span<const std::uint8_t> bytes) override {
        written.emplace_back(bytes.begin(), bytes.end());
        if (!answers.empty()) {
            pending_.insert(pending_.end(), answers.front().begin(), answers.front().end());
            answers.pop_front();
        }
        return writeError;
    }

    ReadResult Read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
        if (readFails) {
            return {ReadResult::Status::Failed, 0, EIO};
        }
        if (pending_.empty()) {
            clock_.monotonic += timeout;
            return {ReadResult::Status::Timeout, 0, 0};
        }
        std::size_t n = 0;
        while (n < std::min(chunk, buffer.size()) && !pending_.empty()) {
            buffer[n++] = pending_.front();
            pending_.pop_front();
        }
        return {ReadResult::Status::Data, n, 0};
    }

    void DiscardInput() override { pending_.clear(); }

private:
    FakeClock& clock_;
    std::deque<std::uint8_t> pending_;
};

}  // namespace tesmar::testing
