#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>

#include "linkset/loader/tick_source.h"
#include "linkset/serial/byte_stream.h"

namespace linkset {

enum class LinkMode : int { Idle = 0, Polling = 1, Synchronising = 2, Connected = 3 };

enum class CommandType : int {
    Ping = 0,
    Identify = 1,
    CommandH = 2,
    WriteBlock = 3,
    ReadBlock = 4,
    WriteByte = 5,
    ReadByte = 6,
};

// What callers may read of the link, taken in one go under the link's exclusion.
struct LinkState {
    LinkMode mode = LinkMode::Idle;
    bool done = true;
    int tag = 0;
    bool identified = false;
    std::array<std::uint8_t, 4> version{};
    std::uint16_t blockCount = 0;
};

// The loader's one-byte-for-one-byte exchange: driven by received bytes (reader thread) and by a
// 50 ms tick (user-interface thread), which exclude each other. Its bytes go out through `line`.
class LoaderLink : public ByteListener {
public:
    LoaderLink(TickSource& ticks, ByteWriter& line);
    ~LoaderLink() override;
    LoaderLink(const LoaderLink&) = delete;
    LoaderLink& operator=(const LoaderLink&) = delete;

    void Start();
    void Stop();
    // Refused unless connected with no command running. `data` holds 1 byte for the byte
    // commands and 256 for the block commands (a shorter one is refused); the engine reads and
    // writes it until the command has finished.
    bool Request(CommandType type, std::uint16_t argument, std::span<std::uint8_t> data, int tag);
    LinkState State() const;

    // The engine: one received byte, answered at once.
    void OnByteReceived(std::uint8_t byte) override;
    void OnTick();

private:
    void SendByte(std::uint8_t byte);
    void SetMode(LinkMode mode);
    void StartCommand(CommandType type, std::uint16_t argument, std::span<std::uint8_t> data,
                      int tag);
    void SendPollCharacter();
    void Synchronise(std::uint8_t byte);
    void ReceiveStep(std::uint8_t byte);
    void ReceiveIdentify(std::uint8_t byte);
    void FinishIdentify();
    void SendStep();
    void SendBlockWriteByte();
    std::uint8_t BlockAddressByte(int which) const;
    void Acknowledge() { acknowledged_ = true; }
    void Finish() { done_ = true; }

    TickSource& ticks_;
    ByteWriter& line_;
    // The busy flag: the tick only tries it, everything else waits for it.
    mutable std::mutex busy_;

    LinkMode mode_ = LinkMode::Idle;
    int tag_ = 0;
    bool done_ = true;
    CommandType type_ = CommandType::Ping;
    std::uint16_t argument_ = 0;
    std::span<std::uint8_t> data_;
    bool identified_ = false;
    std::array<std::uint8_t, 4> version_{};
    std::uint16_t blockCount_ = 0;
    std::uint16_t silenceCounter_ = 0;
    std::uint16_t receivedCount_ = 0;
    std::uint16_t sentCount_ = 0;
    std::uint16_t noAcknowledgeCounter_ = 0;
    bool acknowledged_ = false;
    bool sendingFinished_ = false;
    std::uint16_t checksum_ = 0;
    std::uint16_t lastBlock_ = 0;
};

}  // namespace linkset
