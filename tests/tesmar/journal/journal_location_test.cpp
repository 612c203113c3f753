/*
 * Checks how a text becomes a JournalLocation, which source wins when several name one, what of a
 * location may be shown, and when OpenJournal may create a file. The tests use no fixture: they
 * call the free functions directly and compare the results. The environment variables
 * TESMAR_JOURNAL and XDG_DATA_HOME are state of the whole process, so a test that depends on them
 * sets or unsets them before it asks for a location. Files go under the temporary folder, with the
 * process id in their names.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "tesmar/journal/journal.h"

namespace tesmar {
namespace {

constexpr const char* kPassword = "Geheim-1234";

TEST(JournalLocationTest, TextNamesAServerOrAFile) {
    using Kind = JournalLocation::Kind;
    struct Case {
        const char* text;
        Kind kind;
    };
    // "./a=b.sqlite" contains an equals sign yet must stay a file, so that sign alone may not turn
    // a text into a connection string.
    const Case cases[] = {
        {"postgresql://bench1@db.lab/journal", Kind::PostgreSQL},
        {"postgres://db.lab/journal", Kind::PostgreSQL},
        {"host=db.lab dbname=journal", Kind::PostgreSQL},
        {"service=journal", Kind::PostgreSQL},
        {"/srv/journal.sqlite", Kind::SQLite},
        {"./a=b.sqlite", Kind::SQLite},
        {"journal.sqlite", Kind::SQLite},
    };
    for (const Case& c : cases) {
        const JournalLocation location = ParseJournalLocation(c.text);
        EXPECT_EQ(location.kind, c.kind) << c.text;
        EXPECT_EQ(location.target, c.text);
    }
}

TEST(JournalLocationTest, CommandLineThenEnvironmentThenSettingsThenTheDataFolder) {
    ::setenv("XDG_DATA_HOME", "/tmp/journal-location-data", 1);
    ::unsetenv("TESMAR_JOURNAL");
    EXPECT_EQ(ChooseJournalLocation(std::nullopt, std::nullopt).target,
              "/tmp/journal-location-data/tesmar/journal.sqlite");
    EXPECT_EQ(ChooseJournalLocation(std::nullopt, "service=lab").target, "service=lab");
    ::setenv("TESMAR_JOURNAL", "/env.sqlite", 1);
    // The settings still say "service=lab" here, so this shows the variable outranking them. The
    // next check keeps the variable set to show the command line outranking both.
    EXPECT_EQ(ChooseJournalLocation(std::nullopt, "service=lab").target, "/env.sqlite");
    EXPECT_EQ(ChooseJournalLocation("/cli.sqlite", "service=lab").target, "/cli.sqlite");
    ::unsetenv("TESMAR_JOURNAL");
}

TEST(JournalLocationTest, APasswordIsNeverShown) {
    // The forms differ in where the password ends: at the end of the text, at a closing quote, at
    // the @ of a URL or at the next key. The last one holds two passwords, so hiding only the
    // first match would fail.
    for (const std::string& text :
         {std::string("host=db.lab dbname=journal user=bench1 password=") + kPassword,
          std::string("host=db.lab password = '") + kPassword + "' dbname=journal",
          std::string("postgresql://bench1:") + kPassword + "@db.lab/journal",
          std::string("postgresql://bench1@db.lab/journal?password=") + kPassword,
          // The key of a client certificate has a password of its own.
          std::string("host=db.lab dbname=journal sslmode=verify-full sslpassword=") + kPassword,
          std::string("postgresql://bench1@db.lab/journal?sslmode=require&sslpassword=") +
              kPassword,
          std::string("host=db.lab sslpassword=") + kPassword + " password=" + kPassword}) {
        const std::string shown = DisplayedJournalLocation(ParseJournalLocation(text));
        EXPECT_EQ(shown.find(kPassword), std::string::npos) << shown;
        EXPECT_NE(shown.find("db.lab"), std::string::npos) << shown;
        // The identity is compared with the shown text because it is stored too: a queued entry
        // carries it to name its journal.
        EXPECT_EQ(JournalIdentity(ParseJournalLocation(text)), shown);
    }
    // With the quote left open there is no telling where a value ends, so the whole text gives way
    // to a fixed phrase.
    EXPECT_EQ(DisplayedJournalLocation(ParseJournalLocation("host='unclosed password=x")),
              "(unreadable PostgreSQL connection string)");
}

// Only the default location and `tesmar-journal init` make a SQLite journal: a mistyped path must
// not start a second, empty journal beside the lab's.
TEST(JournalLocationTest, ASqliteJournalIsMadeOnlyAtTheDefaultLocationOrWhenAsked) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("journal-made-" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::unsetenv("TESMAR_JOURNAL");
    const std::string standard = (data / "tesmar" / "journal.sqlite").string();
    // An empty text means the default location, and a "." inside the path does not make it another
    // place. The bare "journal.sqlite" has the right file name but not the default folder, so it
    // may not be created.
    const struct {
        std::string text;
        bool made;
    } cases[] = {
        {"", true},
        {standard, true},
        {(data / "tesmar" / "." / "journal.sqlite").string(), true},
        {(data / "tesmar" / "jurnal.sqlite").string(), false},
        {(data / "no-such-folder" / "journal.sqlite").string(), false},
        {"journal.sqlite", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseJournalLocation(c.text).createIfMissing, c.made) << c.text;
        EXPECT_EQ(ChooseJournalLocation(c.text, std::nullopt).createIfMissing, c.made) << c.text;
    }
    EXPECT_FALSE(ParseJournalLocation("service=lab").createIfMissing);

    const JournalLocation mistyped =
        ParseJournalLocation((data / "lab" / "jurnal.sqlite").string());
    try {
        OpenJournal(mistyped);
        ADD_FAILURE() << "a journal was made at a mistyped path";
    } catch (const JournalError& error) {
        EXPECT_EQ(error.code(), JournalErrorCode::Unreachable);
        EXPECT_NE(std::string(error.what()).find("tesmar-journal init"), std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(data / "lab")) << "not even its folder";

    NewJournalEntry entry;
    entry.record = "{}";
    entry.serialNumber = 1;
    OpenJournal(ParseJournalLocation(""))->Add(entry);
    EXPECT_TRUE(std::filesystem::exists(standard));
    // Once made (by init, say), a journal at any path opens.
    JournalLocation asked = mistyped;
    // The location is the same as the mistyped one but for this flag, which is what lets
    // OpenJournal create the folder and the file.
    asked.createIfMissing = true;
    OpenJournal(asked);
    EXPECT_EQ(OpenJournal(mistyped)->Find({}).size(), 0u);
    // One entry here and none in the other journal: the two files are separate, and opening the
    // second left the first as it was.
    EXPECT_EQ(OpenJournal(ParseJournalLocation(standard))->Find({}).size(), 1u);
    ::unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(data);
}

TEST(JournalLocationTest, AnUnreachableJournalSaysSoWithoutThePassword) {
    const std::filesystem::path blocker =
        std::filesystem::temp_directory_path() / ("journal-blocker-" + std::to_string(getpid()));
    // The temporary stream closes at the end of this statement, so the file is on disk before any
    // journal is opened. A regular file in the folder's place makes the SQLite path impossible to
    // create.
    std::ofstream(blocker) << "a file where a folder would be";
    const JournalLocation locations[] = {
        {JournalLocation::Kind::SQLite, (blocker / "journal.sqlite").string()},
        {JournalLocation::Kind::PostgreSQL,
         std::string("host=/nonexistent-socket-folder dbname=journal password=") + kPassword},
    };
    for (const JournalLocation& location : locations) {
        try {
            OpenJournal(location);
            ADD_FAILURE() << location.target << " opened";
        } catch (const JournalError& error) {
            EXPECT_EQ(error.code(), JournalErrorCode::Unreachable);
            EXPECT_EQ(std::string(error.what()).find(kPassword), std::string::npos) << error.what();
        }
    }
    std::filesystem::remove(blocker);
}

}  // namespace
}  // namespace tesmar
