#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace emu {

struct LoaderIdentity {
    // Character 3 is "2" on a ВМ7.14.
    std::array<std::uint8_t, 4> version{'1', '4', '2', '0'};
    std::uint16_t blockCount = 504;
};

// The recorder's loader as seen on the line: silent while switched off; after power-on it
// echoes until it has heard "WXYZ", then answers every byte with exactly one byte.
class LoaderModel {
public:
    static constexpr int kBlockSize = 256;
    static constexpr int kBlocks = 512;

    explicit LoaderModel(LoaderIdentity identity = {});

    void SwitchOn();
    void SwitchOff();
    bool IsOn() const { return on_; }
    void SetIdentity(const LoaderIdentity& identity) { identity_ = identity; }
    const LoaderIdentity& Identity() const { return identity_; }

    // The answer to one received byte; none while switched off.
    std::optional<std::uint8_t> Answer(std::uint8_t received);

    // A write-protected memory echoes byte writes but keeps its old values.
    void SetWriteProtected(bool writeProtected) { writeProtected_ = writeProtected; }
    std::uint8_t Cell(std::uint16_t address) const { return cells_[address]; }
    void SetCell(std::uint16_t address, std::uint8_t value) { cells_[address] = value; }
    std::uint8_t BlockByte(int block, int offset) const;
    void SetBlockByte(int block, int offset, std::uint8_t value);
    // Set once the last block has been written: whether its checksum matched blocks 0.. in order.
    std::optional<bool> LastChecksumGood() const { return lastChecksumGood_; }

private:
    enum class State {
        Hunting,
        Ready,
        Identify,
        AddressHigh,
        AddressLow,
        ByteData,
        BlockData,
    };

    std::uint8_t Command(std::uint8_t byte);
    std::uint8_t IdentifyAnswer();
    std::uint8_t ByteData(std::uint8_t byte);
    std::uint8_t BlockData(std::uint8_t byte);
    void FinishBlockWrite();

    LoaderIdentity identity_;
    bool on_ = false;
    bool writeProtected_ = false;
    State state_ = State::Hunting;
    std::uint8_t command_ = 0;
    int position_ = 0;
    std::uint16_t address_ = 0;
    std::uint32_t heard_ = 0;
    std::vector<std::uint8_t> cells_;
    std::vector<std::uint8_t> blocks_;
    int lastWrittenBlock_ = -1;
    std::uint16_t crc_ = 0xFFFF;
    bool inOrder_ = false;
    std::optional<bool> lastChecksumGood_;
};

}  // namespace emu
