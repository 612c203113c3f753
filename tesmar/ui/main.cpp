#include <QApplication>
#include <QDir>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tesmar/clock/clock.h"
#include "tesmar/core/command_line.h"
#include "tesmar/desktop/desktop_shell_opener.h"
#include "tesmar/journal/journal_delivery.h"
#include "tesmar/link/modbus_client.h"
#include "tesmar/print/protocol_pdf.h"
#include "tesmar/recorder/simulated_results.h"
#include "tesmar/ui/adapters/qt_operator_prompts.h"
#include "tesmar/ui/adapters/settings_profile.h"
#include "tesmar/ui/adapters/work_thread.h"
#include "tesmar/ui/adapters/worker_thread_line.h"
#include "tesmar/ui/journal_at_start.h"
#include "tesmar/ui/tesmar_sheet.h"
#include "tesmar/ui/work_thread_saves.h"

#include "program_info.h"

namespace {

constexpr const char* kUsage =
    "usage: tesmar [/debug] [/imitator] [--journal LOCATION] [--resume FILE] [Qt options]\n\n"
    "The verification wizard of the ВМ7.14 recorder; one run verifies one recorder.\n"
    "Serial lines beyond those found are offered from TESMAR_EXTRA_PORTS (paths separated by\n"
    "colons). Flags start with / or - in any case; other arguments are ignored.\n"
    "  /debug     trace the calls to the recorder on standard error\n"
    "  /imitator  simulator mode: recorder number 9, simulated results, no recorder needed\n"
    "  --journal LOCATION\n"
    "             the lab's journal every finished verification goes to: a SQLite file, or a\n"
    "             PostgreSQL connection string (postgresql://... or key=value words; the\n"
    "             password belongs in ~/.pgpass). Else TESMAR_JOURNAL, else the setting\n"
    "             \"journal\", else journal.sqlite in ~/.local/share/tesmar.\n"
    "  --resume FILE\n"
    "             carry on with a verification kept aside (a file of the folder unfinished\n"
    "             in ~/.local/share/Kvirta/tesmar) instead of starting a new one\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace tesmar;
    if (const auto answered = program_info::AnswerHelpOrVersion(argc, argv, kUsage)) {
        return *answered;
    }
    // Qt takes its own options (-platform, -style, ...) off the command line first.
    QApplication application(argc, argv);
    std::vector<std::string> arguments;
    for (const QString& argument : application.arguments().mid(1)) {
        arguments.push_back(argument.toStdString());
    }

    VerificationRecord record;
    const CommandLineOptions options = ParseCommandLine(arguments);
    ApplyOptions(options, record);
    if (record.simulator) {
        // Runs started in different seconds simulate different results.
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        FillSimulatedResults(record, CLibraryDraw);
    }

    SignalStateTable signalStates;
    StepResults results;
    SettingsProfile profile;
    QtOperatorPrompts prompts;
    SystemClock clock;
    DesktopShellOpener shell;
    const JournalLocation journalLocation =
        ChooseJournalLocation(options.journal, profile.GetString("journal", ""));
    JournalQueue journalQueue(DefaultJournalQueueFolder());
    // Entries wait for the journal they are meant for; a simulator run's enter none.
    JournalDelivery journal(journalLocation, journalQueue,
                            record.simulator ? RunKind::Simulator : RunKind::Recorder);
    // The trace of the debug flag goes to standard error. Exchanges run on a worker thread, so
    // that a silent line never stops the window painting.
    ModbusClient client(clock, std::cerr);
    WorkerThreadLine line(client);
    RecorderSession recorder(line, prompts, record);
    WizardContext context{
        record,
        signalStates,
        results,
        prompts,
        profile,
        clock,
        &recorder,
        ProtocolEnvironment{QDir::currentPath().toStdString(), clock, prompts, shell, ProtocolPdf}};

    // The verification in progress is kept on disk, so that a crash loses nothing entered; the
    // simulator's results are made up, so nothing of them is kept.
    ProgressFile progressFile(SettingsProfile::DataFolder(), prompts, clock);
    const std::optional<std::filesystem::path> resume =
        options.resume ? std::optional<std::filesystem::path>(*options.resume) : std::nullopt;
    const ProgressMarks marks =
        record.simulator
            ? ProgressMarks{kIntroPage, clock.Now()}
            : StartOrCarryOn(progressFile, resume, record, signalStates, results, clock.Now());
    ProgressKeeper progress(progressFile, record, signalStates, results, marks);
    if (!record.simulator) {
        context.progress = &progress;
    }

    context.journal = &journal;
    // Finish's files and the journal are written here, away from the window; the journal is used
    // on this thread only. It goes before everything it uses.
    WorkThread work;
    context.work = &work;
    // The verification in progress is saved there too, in order, behind Finish's work.
    WorkThreadSaves saves(work);
    progress.SaveThrough(&saves);

    // The wizard is the program's one window; whatever way it ends, the program ends.
    CTesmarSheet sheet(context);
    prompts.SetOwner(&sheet);
    // What an earlier run could not hand to the journal goes now, while the window is up.
    DeliverWaitingAtStart(work, journal, prompts);
    sheet.Run(marks.page);
    return 0;
}
