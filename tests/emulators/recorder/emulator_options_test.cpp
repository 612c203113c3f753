/*
 * Checks how ParseOptions turns command-line words into settings for one recorder or a bench of
 * several, and how PasswordValue packs a password. A good parse fills options; a refused one
 * leaves it empty and puts the reason and the usage text in message, so tests check options before
 * reading through it. The bench tests run tables of argument lists, each paired with the values or
 * the refusal text it must give.
 */
#include "emulators/recorder/emulator_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace emu {
namespace {

TEST(EmulatorOptions, DefaultsServeAsciiAtAddressOneWithTheDefaultPassword) {
    const ParsedOptions p = ParseOptions({});
    ASSERT_TRUE(p.options);
    EXPECT_EQ(p.options->framing, tesmar::FramingKind::Ascii);
    EXPECT_EQ(p.options->address, 1);
    // The password is held as two decimal halves, not as one number: 12345678 gives 1234 in the
    // high word and 5678 in the low word.
    EXPECT_EQ(p.options->recorder.password, (1234u << 16) | 5678u);
    EXPECT_EQ(p.options->recorder.model, std::uint32_t{tesmar::kRecorderModelVm714});
    EXPECT_EQ(p.options->recorder.busyAfterModeChange, std::chrono::milliseconds(200));
}

TEST(EmulatorOptions, TakesEveryOption) {
    // Address 255 is the last one accepted, since 256 is refused in the next test, and a busy time
    // of 0 is a valid value rather than a missing one.
    const ParsedOptions p =
        ParseOptions({"--link", "build/recorder-line", "--framing", "rtu", "--address", "255",
                      "--serial", "70001", "--password", "00099999", "--model", "1", "--busy-ms",
                      "0", "--control", "/tmp/c", "--window", "--seed", "9"});
    ASSERT_TRUE(p.options) << p.message;
    const EmulatorOptions& o = *p.options;
    EXPECT_EQ(o.link, "build/recorder-line");
    EXPECT_EQ(o.framing, tesmar::FramingKind::Rtu);
    EXPECT_EQ(o.address, 255);
    EXPECT_EQ(o.recorder.serialNumber, 70001u);
    // Leading zeros count towards the eight digits: 00099999 splits into 0009 and 9999.
    EXPECT_EQ(o.recorder.password, (9u << 16) | 9999u);
    EXPECT_EQ(o.recorder.model, std::uint32_t{tesmar::kRecorderModelVm713});
    EXPECT_EQ(o.recorder.busyAfterModeChange, std::chrono::milliseconds(0));
    EXPECT_EQ(o.control, "/tmp/c");
    EXPECT_TRUE(o.window);
    EXPECT_EQ(o.seed, 9u);
}

TEST(EmulatorOptions, RefusesBadValuesWithTheirName) {
    // The passwords fail by length (seven and nine characters) or by a letter among eight.
    // Addresses 0 and 256 lie just outside the range. A lone --link lacks its value, --colour is
    // unknown, and --link with --device is refused although each is valid alone.
    const std::vector<std::vector<std::string>> bad = {
        {"--password", "1234567"},   {"--password", "1234567a"},
        {"--password", "123456789"}, {"--address", "0"},
        {"--address", "256"},        {"--model", "3"},
        {"--framing", "tcp"},        {"--serial", "0"},
        {"--serial", "-1"},          {"--busy-ms", "x"},
        {"--baud", "1e5"},           {"--link"},
        {"--colour", "red"},         {"--link", "a", "--device", "/dev/ttyS0"},
    };
    for (const auto& args : bad) {
        const ParsedOptions p = ParseOptions(args);
        EXPECT_FALSE(p.options) << args[0];
        EXPECT_THAT(p.message, ::testing::HasSubstr("usage:")) << args[0];
        // A refusal leaves help false, so callers can tell a mistake from a request for help.
        EXPECT_FALSE(p.help);
    }
}

TEST(EmulatorOptions, PasswordValueFollowsThePasswordDialog) {
    EXPECT_EQ(PasswordValue("00000000"), 0u);
    EXPECT_EQ(PasswordValue("99999999"), (9999u << 16) | 9999u);
    EXPECT_EQ(PasswordValue("00010002"), (1u << 16) | 2u);
    // The text has eight characters, but one is a space, so checking the length alone would let it
    // through.
    EXPECT_FALSE(PasswordValue("1234 678"));
}

// What each recorder of a bench gets from the options.
struct BenchCase {
    std::vector<std::string> args;
    bool bus;
    // One entry per recorder, in order; the length of this list is also the number of recorders
    // the case expects.
    std::vector<std::uint32_t> serials;
    std::vector<int> addresses;
    std::vector<std::string> links;
    std::vector<tesmar::FramingKind> framings;
};

// Labels a failed table row with its command line. The space after each word also separates the
// label from the text streamed behind it.
std::string Joined(const std::vector<std::string>& args) {
    std::string text;
    for (const auto& a : args) {
        text += a + " ";
    }
    return text;
}

TEST(EmulatorOptions, BenchOptionsGiveEachRecorderItsOwnValues) {
    using enum tesmar::FramingKind;
    // A single value is spread over the recorders by rules that differ per option. Serial 100
    // counts up to 100, 101, 102, and link l becomes l, l-2, l-3. A single address is repeated on
    // separate lines but counts up on a bus, where 5 gives 5, 6, 7 and the link stays the same. A
    // comma list is taken as it stands, so serials 9,9 may repeat. The last case ends exactly on
    // the highest address, 255, and the highest serial number, 2147483647.
    const std::vector<BenchCase> cases = {
        // One recorder: exactly as before.
        {{"--serial", "4242", "--address", "7", "--link", "l"}, false, {4242}, {7}, {"l"}, {Ascii}},
        // Defaults: distinct serial numbers from 1 on, every line at address 1.
        {{"--recorders", "3"}, false, {1, 2, 3}, {1, 1, 1}, {"", "", ""}, {Ascii, Ascii, Ascii}},
        {{"--recorders", "3", "--link", "l", "--serial", "100"},
         false,
         {100, 101, 102},
         {1, 1, 1},
         {"l", "l-2", "l-3"},
         {Ascii, Ascii, Ascii}},
        {{"--recorders", "2", "--link", "a,b", "--serial", "9,9", "--framing", "rtu,ascii",
          "--address", "255,3"},
         false,
         {9, 9},
         {255, 3},
         {"a", "b"},
         {Rtu, Ascii}},
        // A bus: one line, consecutive or listed addresses.
        {{"--recorders", "3", "--bus", "--address", "5", "--link", "l", "--framing", "rtu"},
         true,
         {1, 2, 3},
         {5, 6, 7},
         {"l", "l", "l"},
         {Rtu, Rtu, Rtu}},
        {{"--recorders", "2", "--bus", "--address", "200,17"},
         true,
         {1, 2},
         {200, 17},
         {"", ""},
         {Ascii, Ascii}},
        {{"--recorders", "2", "--bus", "--address", "254", "--serial", "2147483646"},
         true,
         {2147483646, 2147483647},
         {254, 255},
         {"", ""},
         {Ascii, Ascii}},
    };
    for (const BenchCase& c : cases) {
        const std::string name = Joined(c.args);
        const ParsedOptions p = ParseOptions(c.args);
        ASSERT_TRUE(p.options) << name << p.message;
        const EmulatorOptions& o = *p.options;
        EXPECT_EQ(o.bus, c.bus) << name;
        // Must stop the test on a mismatch, because the loop below indexes positions by the
        // expected count.
        ASSERT_EQ(o.positions.size(), c.serials.size()) << name;
        EXPECT_EQ(o.recorders, static_cast<int>(c.serials.size())) << name;
        for (std::size_t k = 0; k < c.serials.size(); ++k) {
            const PositionOptions& r = o.positions[k];
            EXPECT_EQ(r.recorder.serialNumber, c.serials[k]) << name << "recorder " << k + 1;
            EXPECT_EQ(r.address, c.addresses[k]) << name << "recorder " << k + 1;
            EXPECT_EQ(r.link, c.links[k]) << name << "recorder " << k + 1;
            EXPECT_EQ(r.framing, c.framings[k]) << name << "recorder " << k + 1;
            // No case passes --password, so the default has to reach every position and not just
            // the first.
            EXPECT_EQ(r.recorder.password, (1234u << 16) | 5678u) << name;
        }
        // Recorder 1's values are the single-recorder fields too.
        EXPECT_EQ(o.recorder.serialNumber, c.serials[0]) << name;
        EXPECT_EQ(o.address, c.addresses[0]) << name;
        EXPECT_EQ(o.link, c.links[0]) << name;
        EXPECT_EQ(o.framing, c.framings[0]) << name;
    }
}

TEST(EmulatorOptions, BadBenchOptionsAreRefusedWithTheirReason) {
    // The options, and what the message must say.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--recorders", "0"}, "bad value for --recorders"},
        {{"--recorders", "9"}, "bad value for --recorders"},
        {{"--serial", "1,2"}, "one value or one per recorder (1)"},
        {{"--recorders", "3", "--serial", "1,2"}, "one per recorder (3)"},
        {{"--recorders", "2", "--address", "1,0"}, "--address: 0"},
        {{"--recorders", "2", "--link", "a,"}, "bad value for --link"},
        {{"--recorders", "2", "--password", "12345678,1"}, "--password: 1"},
        {{"--recorders", "2", "--bus", "--address", "4,4"}, "same address"},
        {{"--recorders", "2", "--bus", "--address", "255"}, "past 255"},
        {{"--recorders", "2", "--bus", "--framing", "rtu,ascii"}, "--bus serves one line"},
        {{"--recorders", "2", "--serial", "2147483647"}, "past 2147483647"},
        {{"--recorders", "2", "--device", "/dev/ttyS0"}, "one device per"},
        {{"--recorders", "2", "--link", "a,b", "--device", "c,d"}, "exclude each other"},
        {{"--recorders", "3", "--link", "a,b,a"}, "--link: recorders 1 and 3 would share a"},
        {{"--recorders", "2", "--device", "/dev/x,/dev/x"}, "recorders 1 and 2 would share /dev/x"},
    };
    for (const auto& [args, why] : cases) {
        const ParsedOptions p = ParseOptions(args);
        EXPECT_FALSE(p.options) << Joined(args);
        EXPECT_THAT(p.message, ::testing::HasSubstr(why)) << Joined(args);
        EXPECT_THAT(p.message, ::testing::HasSubstr("usage:")) << Joined(args);
        EXPECT_FALSE(p.help);
    }
}

TEST(EmulatorOptions, PerRecorderSettingsReachEachRecorder) {
    // Lists of three mix with single values here: busy time and baud rate are given once and must
    // reach all three recorders.
    const ParsedOptions p = ParseOptions(
        {"--recorders", "3", "--password", "00000001,00000002,00000003", "--model", "2,1,2",
         "--busy-ms", "5", "--device", "/dev/a,/dev/b,/dev/c", "--baud", "9600"});
    ASSERT_TRUE(p.options) << p.message;
    const auto& r = p.options->positions;
    ASSERT_EQ(r.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        // Each password has a high half of 0000, so its value is just the low half: 1, 2 and 3 for
        // k of 0, 1 and 2.
        EXPECT_EQ(r[k].recorder.password, k + 1);
        EXPECT_EQ(r[k].recorder.busyAfterModeChange, std::chrono::milliseconds(5));
        EXPECT_EQ(r[k].baud, 9600);
        EXPECT_EQ(r[k].device, std::string("/dev/") + static_cast<char>('a' + k));
    }
    EXPECT_EQ(r[1].recorder.model, std::uint32_t{tesmar::kRecorderModelVm713});
    EXPECT_EQ(r[2].recorder.model, std::uint32_t{tesmar::kRecorderModelVm714});
}

}  // namespace
}  // namespace emu
