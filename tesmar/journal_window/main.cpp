// The lab's journal of verifications in a window: search, open protocols, import folders.
#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "program_info.h"
#include "tesmar/desktop/desktop_shell_opener.h"
#include "tesmar/journal/finished_verification.h"
#include "tesmar/journal_qt/wizard_journal_setting.h"
#include "tesmar/journal_window/journal_language.h"
#include "tesmar/journal_window/journal_window.h"

namespace {

constexpr const char* kUsage =
    "usage: tesmar-journal-window [--journal LOCATION] [Qt options]\n\n"
    "The lab's journal of verifications as a table: select entries by serial number, dates,\n"
    "verdict, kind, bench and registry state, sort by any column, open a protocol, import\n"
    "protocol folders. The journal is LOCATION (a SQLite file or a PostgreSQL connection\n"
    "string), else TESMAR_JOURNAL, else the wizard's journal setting, else journal.sqlite\n"
    "in the user's data folder.\n";

}  // namespace

int main(int argc, char** argv) {
    // Help and version requests end here with their own exit status, before a QApplication is
    // constructed.
    if (const auto answered = program_info::AnswerHelpOrVersion(argc, argv, kUsage)) {
        return *answered;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName("Tesmar journal");
    // Russian unless the desktop speaks English.
    const std::unique_ptr<QTranslator> english = tesmar::JournalTranslator(QLocale::system());
    if (english) {
        QApplication::installTranslator(english.get());
    }
    std::optional<std::string> location;
    // Qt has already taken out the options it recognises, so what remains after the program name
    // at index 0 must be ours.
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // A trailing --journal with no value fails the second test and is refused as unexpected.
        // If the option is repeated, the last location wins.
        if (arguments[i] == "--journal" && i + 1 < arguments.size()) {
            location = arguments[++i].toStdString();
        } else {
            std::cerr << "tesmar-journal-window: unexpected \"" << arguments[i].toStdString()
                      << "\"\n"
                      << kUsage;
            return 2;
        }
    }
    const tesmar::JournalLocation where = tesmar::ToolJournalLocation(location);
    std::unique_ptr<tesmar::Journal> journal;
    try {
        // The journal is opened before the window is built, so a JournalError ends the program
        // with a message box and status 1 instead of an empty window.
        journal = tesmar::OpenJournal(where);
    } catch (const tesmar::JournalError& e) {
        QMessageBox::critical(
            nullptr, tesmar::JournalWindow::tr("Журнал поверок"),
            QString::fromStdString(tesmar::DisplayedJournalLocation(where)) + ":\n" + e.what());
        return 1;
    }
    tesmar::DesktopShellOpener opener;
    // Declared after the journal and the opener, so it is destroyed before both of them.
    tesmar::JournalWindow window(*journal, opener, tesmar::ThisBench());
    // The lab's settings chosen last time (they hold the interval and the registry's fields).
    QSettings own(QStringLiteral("Kvirta"), QStringLiteral("tesmar-journal-window"));
    if (const QString lab = own.value(QStringLiteral("lab")).toString(); !lab.isEmpty()) {
        window.SetLabSettings(lab.toStdString());
    }
    window.show();
    const int status = QApplication::exec();
    // Read once the event loop has ended but while the window still exists. With no lab settings
    // chosen, the stored value is left as it was.
    if (window.LabSettings()) {
        own.setValue(QStringLiteral("lab"), QString::fromStdString(window.LabSettings()->string()));
    }
    return status;
}
