/*
 * A state machine takes one received byte per call to Answer and gives back one byte while
 * switched on. Once the wake-up sequence is heard it waits in Ready; 'V' leads through the
 * identity bytes, while 'I', 'J', 'K' and 'L' collect a two-byte address and then move one cell
 * byte or a whole block before returning to Ready. Finished block writes feed a running CRC that
 * is judged at the last block. There is no locking here, so callers on several threads must
 * serialise their calls.
 */
#include "emulators/loader/loader_model.h"

namespace emu {
namespace {

// Packed with the first character highest, to match how heard_ shifts earlier bytes upwards.
constexpr std::uint32_t kWakeUp = ('W' << 24) | ('X' << 16) | ('Y' << 8) | 'Z';
constexpr std::uint8_t kPingAnswer = 'G';
// Each block spans 128 addresses although it holds 256 bytes, so the 512 blocks fill the 16-bit
// range exactly. Address 0x0180 is 384, and 384 / 128 gives block 3.
constexpr std::uint16_t kBlockAddressStep = 128;

// Plain bitwise CRC-16/MODBUS, written independently of the program's table form.
std::uint16_t Crc16(std::uint16_t crc, std::uint8_t byte) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
        crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                        : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

}  // namespace

LoaderModel::LoaderModel(LoaderIdentity identity)
    : identity_(identity), cells_(0x10000, 0), blocks_(kBlocks * kBlockSize, 0xFF) {}

// Drops a half-received command and asks for a new wake-up; cells, blocks and the checksum
// progress survive.
void LoaderModel::SwitchOn() {
    on_ = true;
    state_ = State::Hunting;
    heard_ = 0;
}

void LoaderModel::SwitchOff() {
    on_ = false;
}

std::uint8_t LoaderModel::BlockByte(int block, int offset) const {
    return blocks_[static_cast<std::size_t>(block * kBlockSize + offset)];
}

void LoaderModel::SetBlockByte(int block, int offset, std::uint8_t value) {
    blocks_[static_cast<std::size_t>(block * kBlockSize + offset)] = value;
}

std::optional<std::uint8_t> LoaderModel::Answer(std::uint8_t received) {
    if (!on_) {
        return std::nullopt;
    }
    switch (state_) {
        case State::Hunting:
            // The last four bytes slide through heard_, so the sequence is found after any leading
            // noise. Its final 'Z' is answered with 'G' instead of an echo.
            heard_ = (heard_ << 8) | received;
            if (heard_ == kWakeUp) {
                state_ = State::Ready;
                return kPingAnswer;
            }
            return received;
        case State::Ready:
            return Command(received);
        case State::Identify:
            return IdentifyAnswer();
        case State::AddressHigh:
            address_ = static_cast<std::uint16_t>(received << 8);
            state_ = State::AddressLow;
            return received;
        case State::AddressLow:
            address_ = static_cast<std::uint16_t>(address_ | received);
            position_ = 0;
            state_ = (command_ == 'I' || command_ == 'J') ? State::ByteData : State::BlockData;
            return received;
        case State::ByteData:
            return ByteData(received);
        case State::BlockData:
            return BlockData(received);
    }
    return received;
}

std::uint8_t LoaderModel::Command(std::uint8_t byte) {
    switch (byte) {
        case 'V':
            state_ = State::Identify;
            position_ = 0;
            return byte;
        case 'H':
            return byte;
        case 'I':
        case 'J':
        case 'K':
        case 'L':
            command_ = byte;
            state_ = State::AddressHigh;
            return byte;
        default:
            // Other bytes leave the state alone, so a host can poll in Ready as long as it likes.
            return kPingAnswer;
    }
}

// The received byte only clocks out the next answer and its value is ignored. By default the eight
// bytes are '1', '4', 'P', '2', '0', 'S', 0x01, 0xF8, the last two being 504 with the high byte
// first.
std::uint8_t LoaderModel::IdentifyAnswer() {
    const std::array<std::uint8_t, 8> answers{
        identity_.version[0],
        identity_.version[1],
        'P',
        identity_.version[2],
        identity_.version[3],
        'S',
        static_cast<std::uint8_t>(identity_.blockCount >> 8),
        static_cast<std::uint8_t>(identity_.blockCount & 0xFF)};
    const std::uint8_t answer = answers[static_cast<std::size_t>(position_)];
    if (++position_ == static_cast<int>(answers.size())) {
        state_ = State::Ready;
    }
    return answer;
}

std::uint8_t LoaderModel::ByteData(std::uint8_t byte) {
    state_ = State::Ready;
    if (command_ == 'J') {
        // The echo is the same either way, so only reading back with 'I' shows that a write was
        // ignored.
        if (!writeProtected_) {
            cells_[address_] = byte;
        }
        return byte;
    }
    return cells_[address_];
}

std::uint8_t LoaderModel::BlockData(std::uint8_t byte) {
    const int block = (address_ / kBlockAddressStep) % kBlocks;
    const int offset = position_++;
    std::uint8_t answer = byte;
    if (command_ == 'K') {
        answer = BlockByte(block, offset);
    } else {
        SetBlockByte(block, offset, byte);
    }
    if (position_ == kBlockSize) {
        state_ = State::Ready;
        if (command_ == 'L') {
            FinishBlockWrite();
        }
    }
    return answer;
}

void LoaderModel::FinishBlockWrite() {
    const int block = (address_ / kBlockAddressStep) % kBlocks;
    // Block 0 restarts the CRC. Any other block must follow the one before it: after 0, 1, 3 the
    // order stays broken until block 0 is written again, and repeating a block breaks it too.
    if (block == 0) {
        crc_ = 0xFFFF;
        inOrder_ = true;
        lastChecksumGood_.reset();
    } else if (block != lastWrittenBlock_ + 1) {
        inOrder_ = false;
    }
    lastWrittenBlock_ = block;
    const bool last = block == identity_.blockCount - 1;
    // The last two bytes of the last block hold the checksum itself, so only 254 bytes are summed
    // there.
    const int covered = last ? kBlockSize - 2 : kBlockSize;
    for (int i = 0; i < covered; ++i) {
        crc_ = Crc16(crc_, BlockByte(block, i));
    }
    if (!last) {
        return;
    }
    // The register the program keeps is the CRC with its bytes swapped.
    std::uint16_t reg = static_cast<std::uint16_t>((crc_ << 8) | (crc_ >> 8));
    if (reg == 0xFFFF) {
        reg = 0xA55A;
    } else if (reg == 0) {
        reg = 0x5AA5;
    }
    // Low byte first: a CRC of 0x1234 gives the register 0x3412, stored as 0x12 and then 0x34.
    lastChecksumGood_ = inOrder_ && BlockByte(block, kBlockSize - 2) == (reg & 0xFF) &&
                        BlockByte(block, kBlockSize - 1) == (reg >> 8);
}

}  // namespace emu
