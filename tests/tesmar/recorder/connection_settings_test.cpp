/*
 * Checks how the connection settings are kept in a profile, turned into a port string and read as
 * a Modbus address. The settings stay text throughout, and the address becomes a number only in
 * ModbusAddressOf.
 */
#include "tesmar/recorder/connection_settings.h"

#include <gtest/gtest.h>

#include "tests/support/fake_seams.h"

namespace tesmar {
namespace {

TEST(ConnectionSettings, DefaultsUntilStoredThenRoundTrip) {
    testing::MemoryProfile profile;
    EXPECT_EQ(LoadConnectionSettings(profile), (ConnectionSettings{"115200", "COM1", "255"}));

    // The address "12x" is stored and loaded unchanged, so saving does not validate it.
    const ConnectionSettings chosen{"9600", "/dev/ttyUSB0", "12x"};
    SaveConnectionSettings(profile, chosen);
    EXPECT_EQ(profile.values.at("BitRate"), "9600");
    EXPECT_EQ(profile.values.at("ComPort"), "/dev/ttyUSB0");
    EXPECT_EQ(profile.values.at("ModbusAddress"), "12x");
    EXPECT_EQ(LoadConnectionSettings(profile), chosen);
}

TEST(ConnectionSettings, OnlyThePortAndTheBitRateVaryTheConnectionString) {
    // The 7 in the result is a fixed part of the string, not the address given here.
    EXPECT_EQ(ConnectionString({"115200", "COM1", "7"}), "COM1,115200,E,7,2");
    EXPECT_EQ(ConnectionString({"28800", "", "7"}), ",28800,E,7,2");
}

TEST(ConnectionSettings, AddressIsTheLeadingDecimalNumber) {
    // Leading blanks and a sign are accepted, reading stops at the first other character, no
    // digits give 0, and numbers too large for 32 bits are held at the nearest limit.
    const struct {
        const char* text;
        std::int32_t address;
    } cases[] = {
        {"255", 255},
        {"abc", 0},
        {"", 0},
        {"300", 300},  // the range is the recorder's business
        {" 12x", 12},
        {"12 5", 12},
        {"+7", 7},
        {"-3", -3},
        {"007", 7},
        {"x12", 0},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModbusAddressOf(c.text), c.address) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace tesmar
