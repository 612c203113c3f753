/*
 * Checks that SettingsProfile stores named strings per program and reads them back unchanged. The
 * fixture points the user's native settings at a temporary folder, so the tests compare real file
 * paths and contents without touching the user's own configuration. Persistence is tested by
 * writing through one object and reading through another.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "tesmar/ui/adapters/settings_profile.h"

namespace tesmar {
namespace {

class SettingsProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // The path applies only to QSettings objects created later, so it is set before a test
        // constructs its profile.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
    }

    QTemporaryDir folder_;
};

TEST_F(SettingsProfileTest, MissingValuesGiveTheFallback) {
    const SettingsProfile profile(QStringLiteral("tesmar"));
    EXPECT_EQ(profile.GetString("BitRate", "115200"), "115200");
    EXPECT_EQ(profile.GetString("Tool1", ""), "");
}

TEST_F(SettingsProfileTest, ValuesSurviveTheProgramInTheProgramsOwnKey) {
    // Many of these texts hold characters that mean something in an INI file: commas separate list
    // items, a leading @ marks a typed value, and semicolons, quotes, backslashes, line breaks and
    // outer spaces need escaping or quoting.
    const std::pair<const char*, const char*> values[] = {
        {"ComPort", "/dev/ttyUSB0"},
        {"ModbusAddress", "255"},
        {"Tool1", "Калибратор переменного тока Ресурс-К2, зав.№ 1234"},
        {"ToolLastCheck1", "12.03.2026; ФБУ \"ЦСМ\""},
        {"Tool2", "  пробелы по краям  "},
        {"Tool3", "@Variant(x) \\ ; # = [General]"},
        {"Tool4", ""},
        {"Tool5", "true"},
        {"Tool6", "строка\nвторая"},
    };
    {
        // The inner scope destroys the writing profile before the reading one is opened.
        SettingsProfile profile(QStringLiteral("tesmar"));
        for (const auto& [name, value] : values) {
            profile.SetString(name, value);
        }
    }
    const SettingsProfile reopened(QStringLiteral("tesmar"));
    for (const auto& [name, value] : values) {
        // The fallback equals none of the stored values, so a lost entry cannot pass as a stored
        // one.
        EXPECT_EQ(reopened.GetString(name, "fallback"), value) << name;
    }
    EXPECT_EQ(reopened.Location(), folder_.filePath(QStringLiteral("Kvirta/tesmar.conf")));

    // Another program's key is not this one's.
    EXPECT_EQ(SettingsProfile(QStringLiteral("linkset")).GetString("ComPort", "COM1"), "COM1");
}

TEST_F(SettingsProfileTest, WritesReachTheFileAtOnce) {
    SettingsProfile profile(QStringLiteral("tesmar"));
    profile.SetString("BitRate", "28800");
    // The profile is still alive here, so its destructor cannot be what makes the value visible.
    const QSettings file(profile.Location(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("BitRate")).toString(), QStringLiteral("28800"));
    EXPECT_TRUE(file.childGroups().isEmpty()) << "values lie directly in the program's key";
}

TEST_F(SettingsProfileTest, TheRunningProgramsKeyIsItsExecutableName) {
    const QString executable = SettingsProfile::ExecutableName();
    EXPECT_EQ(executable, QStringLiteral(TEST_PROGRAM_NAME));
    // Without an argument the profile takes the executable's name as its key, which becomes the
    // file name.
    EXPECT_EQ(SettingsProfile().Location(),
              folder_.filePath(QStringLiteral("Kvirta/") + executable + QStringLiteral(".conf")));
}

}  // namespace
}  // namespace tesmar
