/*
 * Feeds bytes one at a time to a LoaderModel and compares the answer to each, without a serial
 * line. Most tests start from a loader already switched on and woken, then send a command letter,
 * its address or data, and filler bytes that draw out the remaining answers. The model keeps its
 * place in a command between bytes, so the order of the bytes matters.
 */
#include "emulators/loader/loader_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace emu {
namespace {

std::vector<int> Answers(LoaderModel& model, const std::vector<std::uint8_t>& bytes) {
    std::vector<int> answers;
    for (const auto byte : bytes) {
        const auto answer = model.Answer(byte);
        // Silence becomes -1, which no byte value can equal.
        answers.push_back(answer ? *answer : -1);
    }
    return answers;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

LoaderModel AwakeLoader(LoaderIdentity identity = {}) {
    LoaderModel model(identity);
    model.SwitchOn();
    model.Answer('W');
    model.Answer('X');
    model.Answer('Y');
    model.Answer('Z');
    return model;
}

TEST(LoaderModelTest, SilentWhenOffEchoesUntilWokenThenAnswersG) {
    LoaderModel model;
    EXPECT_EQ(Answers(model, Bytes("WXYZ")), (std::vector<int>{-1, -1, -1, -1}));
    model.SwitchOn();
    // The first X is only echoed and the doubled W does no harm: W, X, Y, Z in a row wake the
    // loader, and from that Z on it answers G.
    EXPECT_EQ(Answers(model, Bytes("XWWXYZWX")),
              (std::vector<int>{'X', 'W', 'W', 'X', 'Y', 'G', 'G', 'G'}));
    model.SwitchOff();
    model.SwitchOn();
    EXPECT_EQ(Answers(model, Bytes("Z")), std::vector<int>{'Z'}) << "power cycle starts over";
}

TEST(LoaderModelTest, AnswersIdentifyWithItsVersionAndBlockCount) {
    auto model = AwakeLoader({{'1', '3', '0', '5'}, 0x01F8});
    // The spaces only clock out answers; the block count 0x01F8 comes high byte first.
    EXPECT_EQ(Answers(model, Bytes("V  P  S  Z")),
              (std::vector<int>{'V', '1', '3', 'P', '0', '5', 'S', 0x01, 0xF8, 'G'}));
}

TEST(LoaderModelTest, ReadsAndWritesSettingsCells) {
    auto model = AwakeLoader();
    model.SetCell(1022, 6);
    // The cell address goes high byte first: 0x03FE is 1022, and 0x03FA below is 1018.
    EXPECT_EQ(Answers(model, {'I', 0x03, 0xFE, 'Z', 'Z'}),
              (std::vector<int>{'I', 0x03, 0xFE, 6, 'G'}));
    EXPECT_EQ(Answers(model, {'J', 0x03, 0xFA, 17, 'Z'}),
              (std::vector<int>{'J', 0x03, 0xFA, 17, 'G'}));
    EXPECT_EQ(model.Cell(1018), 17);
}

TEST(LoaderModelTest, BlockReadAnswersTheBlockBytes) {
    auto model = AwakeLoader();
    model.SetBlockByte(3, 0, 0x11);
    model.SetBlockByte(3, 255, 0x22);
    const auto answers = Answers(model, [] {
        // Block 3 is addressed as 0x0180 = 384, which is 3 * 128, half its offset in bytes.
        std::vector<std::uint8_t> bytes{'K', 0x01, 0x80};
        bytes.insert(bytes.end(), 256, 'Z');
        bytes.push_back('Z');
        return bytes;
    }());
    // Answers 0 to 2 belong to the command and address, so block byte n is answer n + 3.
    EXPECT_EQ(answers[3], 0x11);
    EXPECT_EQ(answers[258], 0x22);
    EXPECT_EQ(answers[259], 'G');
}

TEST(LoaderModelTest, LastBlockChecksumIsCheckedOverBlocksInOrder) {
    // Block count 1: block 0 is the last; its CRC covers bytes 0..253.
    auto model = AwakeLoader({{'2', '0', '2', '0'}, 1});
    std::vector<std::uint8_t> bytes{'L', 0x00, 0x00};
    bytes.insert(bytes.end(), 254, 0x00);
    // CRC-16/MODBUS of 254 zero bytes, usual order high byte first in the data.
    std::uint16_t crc = 0xFFFF;
    for (int i = 0; i < 254; ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    Answers(model, bytes);
    EXPECT_EQ(model.LastChecksumGood(), std::optional<bool>(true));

    // Flipping one bit of the sent CRC must turn the verdict; the data stays the same.
    bytes.back() ^= 1;
    Answers(model, bytes);
    EXPECT_EQ(model.LastChecksumGood(), std::optional<bool>(false));
}

}  // namespace
}  // namespace emu
