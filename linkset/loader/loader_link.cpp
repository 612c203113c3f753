/*
 * Runs the loader's conversation as a state machine: a received byte is interpreted first and
 * then, while synchronising or connected, answered with one byte. Polling sends characters on the
 * tick until something comes back, synchronising waits for steady answers, and connecting starts
 * the identify exchange. Request only records a command; its first byte goes out in reply to the
 * next received one. The sent and received counts are the positions within a command, and silence
 * or a missing echo leads back to polling. The entry points take busy_, which is not recursive,
 * and the private methods rely on that.
 */
#include "linkset/loader/loader_link.h"

#include "linkset/loader/block_checksum.h"
#include "linkset/loader/loader_protocol.h"

namespace linkset {
namespace {

// Positions of the identify exchange, kept in the received count.
constexpr std::uint16_t kIdentifyEchoed = 100;
constexpr std::uint16_t kVersion1 = 101;
constexpr std::uint16_t kVersion2 = 102;
constexpr std::uint16_t kExpectP = 103;
// Counted from the echoed V at 100, 108 is the answer to the ninth and last byte of the sequence.
// With P the count jumps from 103 to 200 and with S from 203 to 300, so 205 and 302 are that same
// ninth answer.
constexpr std::uint16_t kMissingP = 108;
constexpr std::uint16_t kAfterP = 200;
constexpr std::uint16_t kVersion3 = 201;
constexpr std::uint16_t kVersion4 = 202;
constexpr std::uint16_t kExpectS = 203;
constexpr std::uint16_t kMissingS = 205;
constexpr std::uint16_t kAfterS = 300;
constexpr std::uint16_t kBlockCountHigh = 301;
constexpr std::uint16_t kBlockCountLow = 302;

// Block commands: the letter, two address bytes, then 256 data bytes.
constexpr std::uint16_t kFirstDataPosition = 3;
// 3 + 256 - 1 = 258, so a block command has 259 positions, one fewer than synchronisation ignores.
constexpr std::uint16_t kLastDataPosition = kFirstDataPosition + loader::kBlockSize - 1;
// Byte commands: the letter, two address bytes, then the data byte.
constexpr std::uint16_t kByteDataPosition = 3;

// The least buffer a command needs; 0 lets commands without data pass Request with an empty span.
std::size_t DataSize(CommandType type) {
    switch (type) {
        case CommandType::WriteBlock:
        case CommandType::ReadBlock:
            return loader::kBlockSize;
        case CommandType::WriteByte:
        case CommandType::ReadByte:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

LoaderLink::LoaderLink(TickSource& ticks, ByteWriter& line) : ticks_(ticks), line_(line) {
    SetMode(LinkMode::Idle);
    ticks_.Start(std::chrono::milliseconds(loader::kTickMilliseconds), [this] { OnTick(); });
}

// The tick's callback holds this, so it is stopped before the object goes. Received bytes must
// have ended by then too; LoaderPort closes its line first.
LoaderLink::~LoaderLink() {
    Stop();
    ticks_.Stop();
}

// Acts only on an idle link, so a repeated call does not cut off a connection or a running
// command.
void LoaderLink::Start() {
    std::lock_guard lock(busy_);
    if (mode_ == LinkMode::Idle) {
        SetMode(LinkMode::Polling);
    }
}

// Abandons a running command. SetMode empties data_ under the lock, so the engine leaves the
// caller's buffer alone once this returns.
void LoaderLink::Stop() {
    std::lock_guard lock(busy_);
    SetMode(LinkMode::Idle);
}

bool LoaderLink::Request(CommandType type, std::uint16_t argument, std::span<std::uint8_t> data,
                         int tag) {
    std::lock_guard lock(busy_);
    // After connecting, done_ stays false until identify has finished, so requests are refused
    // until then.
    if (mode_ != LinkMode::Connected || !done_) {
        return false;
    }
    if (data.size() < DataSize(type)) {
        return false;
    }
    if (type == CommandType::WriteBlock) {
        // Blocks go strictly in order from 0, so the running checksum covers all of them.
        if (argument == 0) {
            // Block 0 may restart the sequence at any time. After block 4 only 5 or 0 is taken,
            // and after a lost connection only 0, because SetMode resets lastBlock_.
            checksum_ = loader::kChecksumAllOnes;
        } else if (lastBlock_ == loader::kNoBlock || argument != lastBlock_ + 1) {
            return false;
        }
        lastBlock_ = argument;
    }
    StartCommand(type, argument, data, tag);
    return true;
}

// An abandoned command also reads as done, but with tag 0 in place of its own. The tag tells the
// two apart if the request used another value.
LinkState LoaderLink::State() const {
    std::lock_guard lock(busy_);
    return {mode_, done_, tag_, identified_, version_, blockCount_};
}

void LoaderLink::OnTick() {
    std::unique_lock lock(busy_, std::try_to_lock);
    if (!lock.owns_lock()) {
        // A dropped tick neither polls nor counts as silence.
        return;
    }
    if (mode_ == LinkMode::Polling) {
        SendPollCharacter();
    }
    // The old value is compared: after a byte the ticks see 0, 1, 2 and so on, and the seventh
    // sees 6 > 5, roughly 350 ms of silence.
    const std::uint16_t silence = silenceCounter_++;
    if (silence > loader::kSilenceLimitTicks &&
        (mode_ == LinkMode::Synchronising || mode_ == LinkMode::Connected)) {
        SetMode(LinkMode::Polling);
    }
}

void LoaderLink::OnByteReceived(std::uint8_t byte) {
    std::lock_guard lock(busy_);
    silenceCounter_ = 0;
    switch (mode_) {
        case LinkMode::Idle:
            break;
        case LinkMode::Polling:
            // This byte only shows that something answers; it counts as the first of the 260
            // ignored ones.
            SetMode(LinkMode::Synchronising);
            break;
        case LinkMode::Synchronising:
            Synchronise(byte);
            break;
        case LinkMode::Connected:
            if (!done_) {
                ReceiveStep(byte);
            }
            break;
    }
    // The mode may have changed above and the new one picks the answer: the byte that completes
    // synchronisation is answered with the identify letter, not a poll character.
    switch (mode_) {
        case LinkMode::Synchronising:
            SendPollCharacter();
            break;
        case LinkMode::Connected:
            if (sendingFinished_) {
                // Pings fill the time after a command's last byte and between commands; the
                // answers to them give a new request its turn to send.
                SendByte(loader::kPing);
            } else {
                SendStep();
            }
            break;
        default:
            break;
    }
    silenceCounter_ = 0;
    // Until the command letter is echoed the count stays at 0, so late answers to earlier pings do
    // not shift the data positions. The sixth byte in a row without the echo makes the counter 6 >
    // 5 and ends the connection.
    if (acknowledged_) {
        ++receivedCount_;
        noAcknowledgeCounter_ = 0;
    } else {
        ++noAcknowledgeCounter_;
        receivedCount_ = 0;
        if (noAcknowledgeCounter_ > loader::kRetryLimit && mode_ == LinkMode::Connected) {
            SetMode(LinkMode::Polling);
        }
    }
}

void LoaderLink::SendByte(std::uint8_t byte) {
    ++sentCount_;
    line_.Write(std::span(&byte, 1));
}

// Leaves version_ and blockCount_ as they were; identified_ says whether identify has finished on
// this connection.
void LoaderLink::SetMode(LinkMode mode) {
    mode_ = mode;
    if (mode != LinkMode::Connected) {
        identified_ = false;
    }
    lastBlock_ = loader::kNoBlock;
    // A ping marked done stands for "no command": it clears the counters and lets go of the
    // caller's buffer.
    StartCommand(CommandType::Ping, 0, {}, 0);
    Finish();
    sendingFinished_ = true;
    // Synchronise depends on this, as receivedCount_ grows only while acknowledged_ is set.
    acknowledged_ = true;
}

void LoaderLink::StartCommand(CommandType type, std::uint16_t argument,
                              std::span<std::uint8_t> data, int tag) {
    done_ = false;
    type_ = type;
    argument_ = argument;
    data_ = data;
    tag_ = tag;
    sentCount_ = 0;
    receivedCount_ = 0;
    noAcknowledgeCounter_ = 0;
    sendingFinished_ = false;
    acknowledged_ = false;
}

void LoaderLink::SendPollCharacter() {
    SendByte(loader::kPollCharacters[sentCount_ % 4]);
}

void LoaderLink::Synchronise(std::uint8_t byte) {
    if (receivedCount_ < loader::kSyncIgnoredBytes) {
        return;
    }
    if (byte != loader::kPingAnswer) {
        // One less, because OnByteReceived adds 1 afterwards, so a wrong byte restarts the run at
        // 260. Five "G" then arrive at counts 260 to 264, and the last one meets 260 + 5 - 1.
        receivedCount_ = loader::kSyncIgnoredBytes - 1;
    }
    if (receivedCount_ >= loader::kSyncIgnoredBytes + loader::kConnectAnswers - 1) {
        SetMode(LinkMode::Connected);
        // Must follow SetMode, which would replace the identify command with its finished ping.
        StartCommand(CommandType::Identify, 0, {}, 0);
    }
}

void LoaderLink::ReceiveStep(std::uint8_t byte) {
    // The position within the command: 0 until the letter is echoed, 1 and 2 for the address
    // bytes, data from 3 on.
    const std::uint16_t received = receivedCount_;
    switch (type_) {
        case CommandType::Ping:
            if (byte == loader::kPingAnswer) {
                Acknowledge();
                Finish();
            }
            break;
        case CommandType::Identify:
            ReceiveIdentify(byte);
            break;
        case CommandType::CommandH:
            if (byte == loader::kCommandH) {
                Acknowledge();
                Finish();
            }
            break;
        case CommandType::WriteBlock:
            if (byte == loader::kWriteBlock) {
                Acknowledge();
            }
            if (received >= kLastDataPosition) {
                Finish();
            }
            break;
        case CommandType::ReadBlock:
            if (byte == loader::kReadBlock) {
                Acknowledge();
            }
            if (received >= kFirstDataPosition && received <= kLastDataPosition) {
                // Position 3 fills data_[0] and 258 fills data_[255], within the size Request has
                // checked.
                data_[received - kFirstDataPosition] = byte;
            }
            if (received >= kLastDataPosition) {
                Finish();
            }
            break;
        case CommandType::WriteByte:
            if (byte == loader::kWriteByte) {
                Acknowledge();
            }
            if (received == kByteDataPosition) {
                Finish();
            }
            break;
        case CommandType::ReadByte:
            if (byte == loader::kReadByte) {
                Acknowledge();
            }
            if (received == kByteDataPosition) {
                data_[0] = byte;
                Finish();
            }
            break;
    }
}

void LoaderLink::ReceiveIdentify(std::uint8_t byte) {
    switch (receivedCount_) {
        case 0:
            if (byte == loader::kIdentify) {
                // OnByteReceived adds 1 to the value set here, so the next byte is handled at 101,
                // as the first version character.
                receivedCount_ = kIdentifyEchoed;
                Acknowledge();
            }
            break;
        case kVersion1:
            version_[0] = byte;
            break;
        case kVersion2:
            version_[1] = byte;
            break;
        case kExpectP:
            if (byte == loader::kIdentifyP) {
                receivedCount_ = kAfterP;
            }
            break;
        case kVersion3:
            version_[2] = byte;
            break;
        case kVersion4:
            version_[3] = byte;
            break;
        case kExpectS:
            if (byte == loader::kIdentifyS) {
                receivedCount_ = kAfterS;
            }
            break;
        case kBlockCountHigh:
            blockCount_ = byte;
            break;
        case kBlockCountLow:
            // High byte first: 1 and then 248 give 1 * 256 + 248 = 504.
            blockCount_ = static_cast<std::uint16_t>(blockCount_ * 256 + byte);
            FinishIdentify();
            break;
        case kMissingP:
        case kMissingS:
            FinishIdentify();
            break;
        default:
            break;
    }
}

// Also runs when P or S did not come. Whatever was not received still has its value from the start
// of the exchange: '0' characters and a block count of 0.
void LoaderLink::FinishIdentify() {
    if (version_[0] == '1') {
        if (version_[2] == '0') {
            version_[2] = '1';
        }
        if (blockCount_ == 0) {
            blockCount_ = loader::kDefaultBlockCount;
        }
    }
    identified_ = true;
    Finish();
}

void LoaderLink::SendStep() {
    // Copied because SendByte advances sentCount_, while the tests after it need the position just
    // sent.
    const std::uint16_t sent = sentCount_;
    switch (type_) {
        case CommandType::Ping:
            SendByte(loader::kPing);
            sendingFinished_ = true;
            break;
        case CommandType::Identify:
            if (sent == 0) {
                identified_ = false;
                version_.fill('0');
                blockCount_ = 0;
            }
            SendByte(loader::kIdentifySequence[sent]);
            // Turns true at index 8, which keeps the index within the nine entries.
            sendingFinished_ = sent + 1u == std::size(loader::kIdentifySequence);
            break;
        case CommandType::CommandH:
            SendByte(loader::kCommandH);
            sendingFinished_ = true;
            break;
        case CommandType::WriteBlock:
            if (sent == 0) {
                SendByte(loader::kWriteBlock);
            } else if (sent < kFirstDataPosition) {
                SendByte(BlockAddressByte(sent));
            } else {
                SendBlockWriteByte();
            }
            sendingFinished_ = sent == kLastDataPosition;
            break;
        case CommandType::ReadBlock:
            if (sent == 0) {
                SendByte(loader::kReadBlock);
            } else if (sent < kFirstDataPosition) {
                SendByte(BlockAddressByte(sent));
            } else {
                // A read has no data to send, but an answer is drawn by a sent byte, so pings
                // fetch the 256 bytes.
                SendByte(loader::kPing);
            }
            sendingFinished_ = sent == kLastDataPosition;
            break;
        case CommandType::WriteByte:
        case CommandType::ReadByte: {
            const bool write = type_ == CommandType::WriteByte;
            if (sent == 0) {
                SendByte(write ? loader::kWriteByte : loader::kReadByte);
            } else if (sent == 1) {
                // High byte first: cell 1022 is 0x03FE and goes out as 0x03, 0xFE.
                SendByte(static_cast<std::uint8_t>(argument_ >> 8));
            } else if (sent == 2) {
                SendByte(static_cast<std::uint8_t>(argument_ & 0xFF));
            } else {
                SendByte(write ? data_[0] : loader::kPing);
            }
            sendingFinished_ = sent == kByteDataPosition;
            break;
        }
    }
}

void LoaderLink::SendBlockWriteByte() {
    const std::uint16_t sent = sentCount_;
    const bool lastBlock = argument_ == static_cast<std::uint16_t>(blockCount_ - 1);
    // The last block ends with the checksum instead of its last two data bytes.
    if (lastBlock && sent >= kLastDataPosition - 1) {
        // Positions 257 and 258 carry the register, low byte first: 0x374B goes out as 0x4B, 0x37,
        // and all ones as 0x5A, 0xA5. The caller's last two bytes are neither sent nor summed.
        std::uint16_t value = checksum_;
        if (value == loader::kChecksumAllOnes) {
            value = loader::kChecksumAllOnesSent;
        } else if (value == 0) {
            value = loader::kChecksumZeroSent;
        }
        SendByte(sent == kLastDataPosition - 1 ? static_cast<std::uint8_t>(value & 0xFF)
                                               : static_cast<std::uint8_t>(value >> 8));
        return;
    }
    const std::uint8_t byte = data_[sent - kFirstDataPosition];
    checksum_ = FeedBlockChecksum(checksum_, byte);
    SendByte(byte);
}

std::uint8_t LoaderLink::BlockAddressByte(int which) const {
    // Blocks of 256 bytes lie 128 addresses apart: block 503 gives 64384, or 0xFB80. From block
    // 512 on the 16-bit address wraps round to 0.
    const auto address = static_cast<std::uint16_t>(argument_ * loader::kBlockAddressStep);
    return which == 1 ? static_cast<std::uint8_t>(address >> 8)
                      : static_cast<std::uint8_t>(address & 0xFF);
}

}  // namespace linkset
