// The journal programs take the journal the wizard is set to use, after --journal and
// TESMAR_JOURNAL, from the settings file the wizard itself writes.

#include <gtest/gtest.h>

#include <QSettings>
#include <QString>
#include <filesystem>
#include <string>

#include "tesmar/journal/journal.h"
#include "tests/tesmar/journal_tools/journal_fixture.h"
#include "tests/tesmar/protocol/program_run.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

using testing::Moment;
using testing::Verification;

// Puts the path in single quotes, so the shell passes its spaces, semicolons, double quotes and
// backslashes on unchanged. The path itself must hold no single quote.
std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

class JournalSetting : public ::testing::Test {
protected:
    // Three journals, each with one recorder of its own: the listing shows which one was used.
    // The folder's name holds what the settings file must quote or escape.
    JournalSetting() : journals(folder.path() / "жур нал, a=b; \"c\" \\d") {
        std::filesystem::create_directories(journals);
        // Serial numbers are listed with five digits, so 111 shows as 00111: one look at the
        // output tells which of the three files the program opened.
        for (const auto& [name, serial] :
             {std::pair{"setting", 111}, {"variable", 222}, {"command", 333}}) {
            OpenJournal({JournalLocation::Kind::SQLite, File(name).string()})
                ->Add(Verification("periodic_all_pass", serial, Moment(2026, 5, 1)));
        }
    }

    std::filesystem::path File(const std::string& name) const {
        return journals / (name + ".sqlite");
    }

    // The wizard's setting, written the way the wizard writes it.
    void SetWizardJournal(const std::string& value) const {
        // QSettings does the quoting and escaping of the odd folder name here, so the program
        // under test has to undo exactly what Qt wrote.
        QSettings settings(
            QString::fromStdString((folder.path() / "Kvirta" / "tesmar.conf").string()),
            QSettings::IniFormat);
        settings.setValue("journal", QString::fromStdString(value));
        // The program runs as another process and reads the file from disk, so the value must be
        // written out before it starts; the status below also covers this write.
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    testing::ProgramRun Run(const char* program, const std::string& arguments,
                            const std::string& environment = "") const {
        const std::string own = Quoted(folder.path());
        // env first drops a TESMAR_JOURNAL inherited from the tester's own shell, and
        // `environment` may then set it anew. With XDG_CONFIG_HOME at the test's folder, the
        // program finds the file SetWizardJournal wrote under Kvirta.
        return testing::RunProgram("env",
                                   "-u TESMAR_JOURNAL XDG_DATA_HOME=" + own + " XDG_CONFIG_HOME=" +
                                       own + " " + environment + " '" + program + "' " + arguments,
                                   folder.path());
    }

    testing::TempFolder folder;
    std::filesystem::path journals;
};

TEST_F(JournalSetting, CommandLineThenVariableThenTheWizardsSettingThenTheDefault) {
    struct Case {
        bool setting, variable, command;
        const char* serial;  // the recorder of the journal used; empty: the default (empty) one
    };
    // Sources of lower rank stay set while a higher one is tried: with setting and variable both
    // given, 00222 must be listed and not 00111.
    for (const Case c : {Case{true, false, false, "00111"}, Case{true, true, false, "00222"},
                         Case{true, true, true, "00333"}, Case{false, true, false, "00222"},
                         Case{false, false, true, "00333"}, Case{true, false, true, "00333"},
                         Case{false, false, false, ""}}) {
        // The file outlasts a case, so each case writes the setting again; an empty value must
        // count as no setting at all.
        SetWizardJournal(c.setting ? File("setting").string() : "");
        const testing::ProgramRun run =
            Run(TESMAR_JOURNAL_TOOL,
                (c.command ? "--journal " + Quoted(File("command")) : std::string()) + " list",
                c.variable ? "TESMAR_JOURNAL=" + Quoted(File("variable")) : std::string());
        const std::string which = std::to_string(c.setting) + std::to_string(c.variable) +
                                  std::to_string(c.command) + ": " + run.err;
        ASSERT_EQ(run.exitCode, 0) << which;
        if (*c.serial == 0) {
            EXPECT_EQ(run.out, "") << which;
        } else {
            EXPECT_NE(run.out.find(c.serial), std::string::npos) << which << run.out;
            // The first newline is the last character, so exactly one entry is listed. On empty
            // output both sides would be npos, which is why the serial number is looked for first.
            EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << which << run.out;
        }
    }
}

TEST_F(JournalSetting, TheRegistryToolTakesTheSettingAndAMissingFileIsNeverMade) {
    const std::filesystem::path missing = journals / "missing.sqlite";
    SetWizardJournal(missing.string());
    // --journal stands here without a value, followed at once by --lab, so the path can only come
    // from the wizard's setting.
    const testing::ProgramRun run =
        Run(TESMAR_REGISTRY_TOOL, std::string("--journal --lab '") + TESMAR_LAB_SETTINGS_EXAMPLE +
                                      "' --output " + Quoted(folder.path() / "up.xml"));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(missing.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("no journal there"), std::string::npos) << run.err;
    // Opening a missing SQLite file can create it, so the refusal alone would not show that the
    // disk was left as it was.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace tesmar
