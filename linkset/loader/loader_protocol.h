#pragma once

#include <cstdint>

// The loader's byte-for-byte protocol: letters, limits and line parameters.
namespace linkset::loader {

inline constexpr std::uint8_t kPing = 'Z';
inline constexpr std::uint8_t kPingAnswer = 'G';
inline constexpr std::uint8_t kIdentify = 'V';
inline constexpr std::uint8_t kIdentifyP = 'P';
inline constexpr std::uint8_t kIdentifyS = 'S';
inline constexpr std::uint8_t kSpace = ' ';
inline constexpr std::uint8_t kCommandH = 'H';
inline constexpr std::uint8_t kReadByte = 'I';
inline constexpr std::uint8_t kWriteByte = 'J';
inline constexpr std::uint8_t kReadBlock = 'K';
inline constexpr std::uint8_t kWriteBlock = 'L';
inline constexpr std::uint8_t kPollCharacters[4] = {'W', 'X', 'Y', 'Z'};

inline constexpr std::uint8_t kIdentifySequence[9] = {
    kIdentify, kSpace, kSpace, kIdentifyP, kSpace, kSpace, kIdentifyS, kSpace, kSpace};

inline constexpr int kBlockSize = 256;
inline constexpr std::uint16_t kBlockAddressStep = 128;
inline constexpr std::uint16_t kNoBlock = 0xFFFF;
// Loaders reporting version character 1 as "1" leave out what later ones send.
inline constexpr std::uint16_t kDefaultBlockCount = 504;

// Synchronisation ignores this many bytes, more than one whole block command, then needs
// kConnectAnswers "G" in a row.
inline constexpr std::uint16_t kSyncIgnoredBytes = 260;
inline constexpr std::uint16_t kConnectAnswers = 5;

inline constexpr std::uint16_t kSilenceLimitTicks = 5;
inline constexpr std::uint16_t kRetryLimit = 5;
inline constexpr int kTickMilliseconds = 50;

// Checksum register values the loader takes as "no checksum", and what is sent instead.
inline constexpr std::uint16_t kChecksumAllOnes = 0xFFFF;
inline constexpr std::uint16_t kChecksumAllOnesSent = 0xA55A;
inline constexpr std::uint16_t kChecksumZeroSent = 0x5AA5;

// The loader's line.
inline constexpr std::uint32_t kBaudRate = 28800;
inline constexpr std::uint8_t kParity = 0;
inline constexpr std::uint8_t kDataBits = 8;
inline constexpr std::uint8_t kStopBits = 2;

}  // namespace linkset::loader
