/*
 * Feeds the loader protocol engine single bytes and timer ticks and checks what it sends and what
 * state it reports. The link goes from idle through polling and synchronising to connected; long
 * silence or a command left without its echo takes it back to polling. Once an answer has come,
 * the engine sends one byte for each byte it receives, so the expected strings can be counted off
 * against the input. Many tests hold back the last byte of a sequence to show that the change
 * happens exactly there, and call TakeSent to drop output that belongs to an earlier stage.
 */
#include "linkset/loader/loader_link.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "linkset/loader/block_checksum.h"
#include "tests/linkset/loader/scripted_link.h"

namespace linkset {
namespace {

using testing::Bytes;
using testing::ScriptedLink;

// The version is a row of characters without a terminating zero, so the string is built from its
// range.
std::string VersionOf(const LinkState& state) {
    return {state.version.begin(), state.version.end()};
}

TEST(LoaderLinkTest, IdleNeitherAnswersNorChanges) {
    ScriptedLink link;
    link.Receive(Bytes("WGZV"));
    link.ticks.Fire(10);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(link.State().mode, LinkMode::Idle);
}

TEST(LoaderLinkTest, PollsOnePollCharacterPerTickAndAnyAnswerStartsSynchronising) {
    ScriptedLink link;
    ASSERT_TRUE(link.ticks.IsRunning());
    EXPECT_EQ(link.ticks.Period(), std::chrono::milliseconds(50));
    link.Start();
    link.ticks.Fire(5);
    // The four poll characters repeat, so the fifth tick starts again with W.
    EXPECT_EQ(link.TakeSent(), Bytes("WXYZW"));
    // 0xA7 is not a poll character, which shows that the value of the first answer does not
    // matter.
    link.Receive({0xA7});
    EXPECT_EQ(link.State().mode, LinkMode::Synchronising);
    EXPECT_EQ(link.TakeSent(), Bytes("W")) << "the poll cycle restarts with the mode change";
    // From here on the received bytes drive the polling; no tick is fired between them.
    link.Receive(Bytes("abc"));
    EXPECT_EQ(link.TakeSent(), Bytes("XYZ"));
}

TEST(LoaderLinkTest, ConnectsOnTheFifthGInARowAfterTheIgnoredBytes) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> afterIgnored;
        bool connects;
    };
    // Any other byte ends the run, so after GGGGx five more G are needed and four are not enough.
    const Case cases[] = {
        {"five G", Bytes("GGGGG"), true},
        {"four G", Bytes("GGGG"), false},
        {"broken run then five", Bytes("GGGGxGGGGG"), true},
        {"broken run then four", Bytes("GGGGxGGGG"), false},
    };
    for (const auto& c : cases) {
        // Using G as the ignored byte shows that those 259 do not count towards the run; otherwise
        // the link would connect too early.
        for (const std::uint8_t ignored : {std::uint8_t{'Q'}, std::uint8_t{'G'}}) {
            ScriptedLink link;
            link.Start();
            link.Receive({'W'});
            link.Receive(ignored, 259);
            // Everything but the last byte, so that the mode can be checked just before the
            // deciding one.
            link.Receive(
                std::vector<std::uint8_t>(c.afterIgnored.begin(), c.afterIgnored.end() - 1));
            EXPECT_EQ(link.State().mode, LinkMode::Synchronising) << c.name;
            link.TakeSent();
            link.Receive({c.afterIgnored.back()});
            EXPECT_EQ(link.State().mode == LinkMode::Connected, c.connects) << c.name;
            if (c.connects) {
                EXPECT_EQ(link.TakeSent(), Bytes("V")) << "identify starts at once";
                // Connected does not yet mean ready: done stays false until the identify exchange
                // ends.
                EXPECT_FALSE(link.State().done);
            }
        }
    }
}

TEST(LoaderLinkTest, IdentifyReadsVersionAndBlockCount) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> answers;
        const char* version;
        std::uint16_t blockCount;
    };
    // After the echo of V come two version characters, after P two more and after S the block
    // count. In the first case 1305 becomes 1315 and the count of 0 becomes 504, while a version
    // starting with 2 keeps both zeros. The count 0x01, 0x02 is 256 + 2 = 258. Where a letter is
    // missing, identify still ends and the characters not received read as 0, which in 1310 has
    // again been raised to 1.
    const Case cases[] = {
        {"older loader: 0 raised to 1, block count defaulted",
         {'V', '1', '3', 'P', '0', '5', 'S', 0x00, 0x00},
         "1315",
         504},
        {"newer loader keeps what it sends",
         {'V', '2', '3', 'P', '0', '5', 'S', 0x00, 0x00},
         "2305",
         0},
        {"block count high byte first",
         {'V', '2', '1', 'P', '2', '0', 'S', 0x01, 0x02},
         "2120",
         258},
        {"missing P ends on the fifth byte after it",
         {'V', '1', '3', 'x', 'a', 'b', 'c', 'd', 'e'},
         "1310",
         504},
        {"missing S ends on the second byte after it",
         {'V', '2', '3', 'P', '4', '5', 'x', 'a', 'b'},
         "2345",
         0},
    };
    for (const auto& c : cases) {
        ScriptedLink link;
        link.Start();
        link.Receive({'W'});
        link.Receive('Q', 259);
        link.Receive('G', 5);
        // Drops the V sent with the fifth G, so the output checked below starts with the answer to
        // the first identify byte.
        link.TakeSent();
        link.Receive(std::vector<std::uint8_t>(c.answers.begin(), c.answers.end() - 1));
        EXPECT_FALSE(link.State().identified) << c.name;
        link.Receive({c.answers.back()});
        const auto state = link.State();
        EXPECT_TRUE(state.identified) << c.name;
        EXPECT_TRUE(state.done) << c.name;
        // Identify runs under tag 0, so a caller using other tags can tell its own commands from
        // it.
        EXPECT_EQ(state.tag, 0) << c.name;
        EXPECT_EQ(VersionOf(state), c.version) << c.name;
        EXPECT_EQ(state.blockCount, c.blockCount) << c.name;
        // Nine answers bring nine bytes: spaces while characters are awaited, P and S to ask for
        // the next part, and Z at the end.
        EXPECT_EQ(link.TakeSent(), Bytes("  P  S  Z")) << c.name << ": V went with the fifth G";
    }
}

TEST(LoaderLinkTest, AfterACommandEveryByteIsAnsweredWithZ) {
    ScriptedLink link;
    link.ConnectAs();
    link.Receive(Bytes("GGG"));
    EXPECT_EQ(link.TakeSent(), Bytes("ZZZ"));
    EXPECT_EQ(link.State().mode, LinkMode::Connected);
}

TEST(LoaderLinkTest, ByteReadAndWriteFollowTheirRules) {
    ScriptedLink link;
    link.ConnectAs();
    std::uint8_t cell = 0;
    ASSERT_TRUE(link.Request(CommandType::ReadByte, 1022, std::span(&cell, 1), 7));
    link.Receive(Bytes("GI"));
    link.Receive({0x03, 0xFE});
    EXPECT_FALSE(link.State().done);
    link.Receive({0x42});
    EXPECT_EQ(cell, 0x42);
    EXPECT_EQ(link.TakeSent(), (std::vector<std::uint8_t>{'I', 0x03, 0xFE, 'Z', 'Z'}));
    auto state = link.State();
    EXPECT_TRUE(state.done);
    EXPECT_EQ(state.tag, 7);

    std::uint8_t value = 9;
    ASSERT_TRUE(link.Request(CommandType::WriteByte, 1018, std::span(&value, 1), 8));
    link.Receive(Bytes("GJ"));
    link.Receive({0x03, 0xFA});
    EXPECT_FALSE(link.State().done);
    // The echo of the written value ends the command, so done is still false after the address
    // bytes.
    link.Receive({9});
    EXPECT_TRUE(link.State().done);
    EXPECT_EQ(link.TakeSent(), (std::vector<std::uint8_t>{'J', 0x03, 0xFA, 9, 'Z'}));

    // A ping has no letter of its own: the next byte received completes it and is answered with Z.
    ASSERT_TRUE(link.Request(CommandType::Ping, 0, {}, 100));
    link.Receive(Bytes("G"));
    state = link.State();
    EXPECT_TRUE(state.done);
    EXPECT_EQ(state.tag, 100);

    ASSERT_TRUE(link.Request(CommandType::CommandH, 0, {}, 2));
    link.Receive(Bytes("GH"));
    EXPECT_TRUE(link.State().done);
    // The first Z belongs to the ping, H and the last Z to the command after it.
    EXPECT_EQ(link.TakeSent(), Bytes("ZHZ"));
}

TEST(LoaderLinkTest, RequestsAreRefusedUnlessConnectedAndDone) {
    std::uint8_t cell = 0;
    ScriptedLink link;
    EXPECT_FALSE(link.Request(CommandType::Ping, 0, {}, 1)) << "idle";
    link.Start();
    EXPECT_FALSE(link.Request(CommandType::Ping, 0, {}, 1)) << "polling";
    link.Receive({'W'});
    EXPECT_FALSE(link.Request(CommandType::Ping, 0, {}, 1)) << "synchronising";
    link.Receive('Q', 259);
    link.Receive('G', 5);
    EXPECT_FALSE(link.Request(CommandType::ReadByte, 1, std::span(&cell, 1), 1))
        << "identify running";
    // The refused request had tag 1, so a tag still at 0 shows that a refusal leaves the state
    // alone.
    EXPECT_EQ(link.State().tag, 0);
    // Completes the identify exchange, so the refusals below can only come from the missing
    // buffer. A ping needs none and is accepted.
    link.Receive({'V', '1', '4', 'P', '2', '0', 'S', 0x01, 0xF8});
    for (const auto type : {CommandType::WriteBlock, CommandType::ReadBlock, CommandType::WriteByte,
                            CommandType::ReadByte}) {
        EXPECT_FALSE(link.Request(type, 0, {}, 1)) << "no buffer for " << int(type);
    }
    EXPECT_TRUE(link.Request(CommandType::Ping, 0, {}, 1));
}

TEST(LoaderLinkTest, BlockWritesGoInOrderFromBlockZero) {
    std::array<std::uint8_t, 256> block{};
    ScriptedLink link;
    link.ConnectAs();
    // The first block written after connecting must be block 0.
    EXPECT_FALSE(link.Request(CommandType::WriteBlock, 1, block, 1));
    for (std::uint16_t number : {0, 1, 2}) {
        ASSERT_TRUE(link.Request(CommandType::WriteBlock, number, block, 1)) << number;
        link.Receive({'G', 'L'});
        // The 260 answers match 260 sent bytes: the letter, two address bytes, 256 data bytes and
        // Z. After G and L there are 258 left, and done comes with the last. The echoes are plain
        // x, so their content is not compared.
        link.Receive('x', 257);
        EXPECT_FALSE(link.State().done);
        link.Receive({'x'});
        EXPECT_TRUE(link.State().done);
    }
    // Block 2 was the last one, so only 3 may follow.
    EXPECT_FALSE(link.Request(CommandType::WriteBlock, 4, block, 1));
    // A fallback forgets the last block.
    link.ticks.Fire(7);
    link.ConnectAs();
    // Block 3 would have followed block 2, but after the new connection the order starts again at
    // 0.
    EXPECT_FALSE(link.Request(CommandType::WriteBlock, 3, block, 1));
}

// A plain bit by bit version, kept apart from the engine's own routine so that the two can be
// compared.
std::uint16_t ReferenceCrc16Modbus(const std::vector<std::uint8_t>& bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const auto byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
        }
    }
    return crc;
}

TEST(LoaderLinkTest, LastBlockCarriesTheChecksumOfAllBlocksInsteadOfItsLastTwoBytes) {
    std::array<std::array<std::uint8_t, 256>, 2> blocks{};
    for (std::size_t i = 0; i < 256; ++i) {
        blocks[0][i] = static_cast<std::uint8_t>(i);
        // The second block runs backwards, so mixing up the blocks would change the result.
        blocks[1][i] = static_cast<std::uint8_t>(255 - i);
    }
    ScriptedLink link;
    // With a count of 2, block 1 is the last one and has to carry the checksum.
    link.ConnectAs("2000", 2);
    std::vector<std::vector<std::uint8_t>> sent;
    for (std::uint16_t number = 0; number < 2; ++number) {
        ASSERT_TRUE(link.Request(CommandType::WriteBlock, number, blocks[number], 1));
        link.Receive({'G', 'L'});
        link.Receive('x', 258);
        sent.push_back(link.TakeSent());
    }
    ASSERT_EQ(sent[0].size(), 260u);
    EXPECT_EQ(std::vector<std::uint8_t>(sent[0].begin(), sent[0].begin() + 3),
              (std::vector<std::uint8_t>{'L', 0x00, 0x00}));
    // The address advances by 128 for each block of 256 bytes, so block 1 is sent as 0x0080.
    EXPECT_EQ(std::vector<std::uint8_t>(sent[1].begin(), sent[1].begin() + 3),
              (std::vector<std::uint8_t>{'L', 0x00, 0x80}));
    EXPECT_EQ(std::vector<std::uint8_t>(sent[0].begin() + 3, sent[0].begin() + 259),
              std::vector<std::uint8_t>(blocks[0].begin(), blocks[0].end()));

    std::vector<std::uint8_t> covered(blocks[0].begin(), blocks[0].end());
    // The checksum covers 256 + 254 = 510 bytes; the two bytes it replaces are left out.
    covered.insert(covered.end(), blocks[1].begin(), blocks[1].begin() + 254);
    const std::uint16_t crc = ReferenceCrc16Modbus(covered);
    // Three bytes precede the data, so data byte 254 is at 3 + 254 = 257. The high byte goes
    // first.
    EXPECT_EQ(sent[1][257], crc >> 8) << "data byte 254 is the CRC's high byte";
    EXPECT_EQ(sent[1][258], crc & 0xFF);
}

TEST(LoaderLinkTest, BlockReadStoresTheAnswersToItsZ) {
    std::array<std::uint8_t, 256> block{};
    ScriptedLink link;
    link.ConnectAs();
    ASSERT_TRUE(link.Request(CommandType::ReadBlock, 3, block, 4));
    // G, K and the two address echoes bring out K, 0x01, 0x80 and the first Z; 3 * 128 = 384 is
    // 0x0180.
    link.Receive({'G', 'K', 0x01, 0x80});
    for (int i = 0; i < 256; ++i) {
        EXPECT_FALSE(link.State().done);
        // The exclusive or gives each position a different value, so a shifted or repeated store
        // would be noticed.
        link.Receive({static_cast<std::uint8_t>(i ^ 0x5A)});
    }
    EXPECT_TRUE(link.State().done);
    const auto sent = link.TakeSent();
    EXPECT_EQ(std::vector<std::uint8_t>(sent.begin(), sent.begin() + 3),
              (std::vector<std::uint8_t>{'K', 0x01, 0x80}));
    // One Z follows the address and one answers each of the 256 data bytes.
    EXPECT_EQ(std::count(sent.begin() + 3, sent.end(), 'Z'), 257);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(block[i], i ^ 0x5A) << i;
    }
}

TEST(LoaderLinkTest, SilenceOfMoreThanFiveTicksFallsBackToPolling) {
    ScriptedLink link;
    link.ConnectAs();
    // Six silent ticks are still tolerated; the seventh one drops the connection.
    link.ticks.Fire(6);
    EXPECT_EQ(link.State().mode, LinkMode::Connected);
    link.ticks.Fire();
    const auto state = link.State();
    EXPECT_EQ(state.mode, LinkMode::Polling);
    EXPECT_FALSE(state.identified);
    link.TakeSent();
    link.ticks.Fire();
    EXPECT_EQ(link.TakeSent(), Bytes("W"));

    // A received byte restarts the count.
    link.ConnectAs();
    link.ticks.Fire(6);
    link.Receive({'G'});
    // Twelve ticks pass in all, but never seven in a row without a byte.
    link.ticks.Fire(6);
    EXPECT_EQ(link.State().mode, LinkMode::Connected);
}

TEST(LoaderLinkTest, SixUnacknowledgedBytesDropTheCommandAndFallBack) {
    std::uint8_t cell = 0;
    ScriptedLink link;
    link.ConnectAs();
    ASSERT_TRUE(link.Request(CommandType::ReadByte, 1022, std::span(&cell, 1), 1));
    link.Receive('G', 5);
    EXPECT_EQ(link.State().mode, LinkMode::Connected);
    link.Receive({'I'});
    EXPECT_EQ(link.State().mode, LinkMode::Connected) << "the echo came in time";

    // The read above is still unfinished and would make the next request fail, so the link is
    // connected anew.
    link.ConnectAs();
    ASSERT_TRUE(link.Request(CommandType::ReadByte, 1022, std::span(&cell, 1), 1));
    link.Receive('G', 6);
    const auto state = link.State();
    EXPECT_EQ(state.mode, LinkMode::Polling);
    // A dropped command also reports done, but the tag falls back to 0 from 1. A caller that looks
    // only at done would take it for a success.
    EXPECT_TRUE(state.done);
    EXPECT_EQ(state.tag, 0);
}

TEST(LoaderLinkTest, StopReturnsToIdleAndStartOnlyLeavesIdle) {
    ScriptedLink link;
    link.ConnectAs();
    // Start has no effect on a link that is already connected.
    link.Start();
    EXPECT_EQ(link.State().mode, LinkMode::Connected);
    link.Stop();
    EXPECT_EQ(link.State().mode, LinkMode::Idle);
    EXPECT_FALSE(link.State().identified);
}

TEST(BlockChecksumTest, HoldsTheSwappedModbusCrc) {
    std::uint16_t reg = 0xFFFF;
    // These nine digits are the usual check input for CRCs. The Modbus CRC of them is 0x4B37, and
    // the register holds it with its bytes swapped.
    for (const char digit : std::string("123456789")) {
        reg = FeedBlockChecksum(reg, static_cast<std::uint8_t>(digit));
    }
    EXPECT_EQ(reg, 0x374B);
}

}  // namespace
}  // namespace linkset
