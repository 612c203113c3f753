#include "tests/e2e/wizard_session.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <cstdlib>
#include <memory>

#include "tesmar/core/command_line.h"
#include "tesmar/link/serial_ports.h"
#include "tesmar/print/protocol_pdf.h"
#include "tesmar/protocol/protocol_file.h"
#include "tesmar/protocol/protocol_writer.h"
#include "tesmar/recorder/recording_start_time.h"
#include "tesmar/recorder/simulated_results.h"
#include "tesmar/ui/pages/intro_page.h"
#include "tesmar/ui/widgets/signal_list.h"
#include "tests/support/file_bytes.h"
#include "tests/tesmar/ui/operator_entries.h"

namespace tesmar::testing {

namespace {

bool Answered(const std::string& answer) {
    return answer.rfind("ok", 0) == 0;
}

}  // namespace

WizardSession::WizardSession(const std::vector<std::string>& emulatorOptions,
                             const std::vector<std::string>& arguments,
                             const std::optional<KeptVerification>& kept)
    : emulator([&] {
          std::vector<std::string> options{"--address", "1", "--framing", "ascii"};
          options.insert(options.end(), emulatorOptions.begin(), emulatorOptions.end());
          return options;
      }()),
      context{record,
              signalStates,
              results,
              prompts,
              profile,
              clock,
              &recorder,
              ProtocolEnvironment{
                  kept ? kept->protocolBase : std::filesystem::path(folder.path().toStdString()),
                  clock, prompts, shell, ProtocolPdf}} {
    // The connection page offers the emulator's line and starts on it.
    qputenv(kExtraPortsVariable, QByteArray::fromStdString(emulator.Line()));
    profile.values = {{"BitRate", "115200"}, {"ComPort", emulator.Line()}, {"ModbusAddress", "1"}};
    prompts.passwords = {kPassword};
    ApplyOptions(ParseCommandLine(arguments), record);
    if (record.simulator) {
        std::srand(1);
        FillSimulatedResults(record, CLibraryDraw);
    }
    int firstPage = kIntroPage;
    if (kept) {
        progressFile.emplace(kept->dataFolder, prompts, clock);
        const ProgressMarks marks =
            StartOrCarryOn(*progressFile, std::nullopt, record, signalStates, results, clock.Now());
        firstPage = marks.page;
        progress.emplace(*progressFile, record, signalStates, results, marks);
        progress->SaveThrough(&saves);
        context.progress = &*progress;
    }
    context.work = &work;
    sheet = std::make_unique<CTesmarSheet>(context);
    sheet->Open(firstPage);
}

WizardSession::~WizardSession() {
    // The sheet goes before the server it talks through.
    sheet.reset();
}

bool WizardSession::Connect(VerificationKind kind) {
    if (!emulator.Started()) {
        return false;
    }
    // The intro page lists the kinds in their order: primary, periodic. A verification carried
    // on has its kind already.
    if (auto* intro = Current<CIntroPage>()) {
        intro->KindList()->setCurrentIndex(static_cast<int>(kind));
    }
    StepTo(kClockPage);
    return sheet->CurrentIndex() == kClockPage && record.serialNumber > 0;
}

void WizardSession::StepTo(int index) {
    for (int guard = 0; guard < kPageCount && sheet->CurrentIndex() != index; ++guard) {
        FillOperatorEntries(sheet->Page(sheet->CurrentIndex()));
        sheet->NextButton()->click();
        // As an operator's presses come, one event each: what a press posted goes first.
        QCoreApplication::processEvents();
        // A check that talks to the recorder (the connection) moves the wizard once answered.
        WaitFor([this] {
            const WizardPage* page = sheet->Page(sheet->CurrentIndex());
            return !page || !page->ExchangeRunning();
        });
    }
    FillOperatorEntries(sheet->Page(sheet->CurrentIndex()));
}

bool WizardSession::Measure(MeasurementPage& page, int item, const std::function<void()>& midRun) {
    if (!Answered(Control("signal " + std::to_string(page.List()->SignalOf(item) + 1)))) {
        return false;
    }
    page.List()->setCurrentRow(item);
    page.StartButton()->click();
    // The run first switches to setup mode as the recorder answers; its progress opens then.
    if (!WaitFor([&] {
            return page.Progress() ? page.Progress()->Position() >= 20 : !page.ExchangeRunning();
        })) {
        return false;
    }
    midRun();
    return WaitFor([&] { return page.Progress() == nullptr && !page.ExchangeRunning(); });
}

SignalState WizardSession::CheckEvent(CPage10& page, int item) {
    page.List()->setCurrentRow(item);
    Control("signal " + std::to_string(page.List()->SignalOf(item) + 1));
    page.StartButton()->click();
    if (!WaitFor([&] { return page.ReadButton()->isEnabled(); })) {
        return SignalState::NotTested;
    }
    // The wizard's waits are shortened; the recorder's clock is moved to the start minute.
    Control("clock shift " + std::to_string(kLatestRecordingStart));
    page.ReadButton()->click();
    WaitFor([&] {
        return page.Progress() == nullptr && page.List()->State(item) != SignalState::NotTested;
    });
    return page.List()->State(item);
}

bool WizardSession::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > limit.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

Reply WizardSession::Exchange(const Request& request) {
    // Shared: an answer coming after the wait has given up must find somewhere to land.
    auto reply = std::make_shared<std::optional<Reply>>();
    line.Send(request, [reply](Reply answer) { *reply = std::move(answer); });
    if (!WaitFor([&reply] { return reply->has_value(); })) {
        Reply silent;
        silent.error = MakeLinkError(LinkErrorCode::Timeout);
        return silent;
    }
    return **reply;
}

std::string WizardSession::InterimProtocol() {
    // Written on the work thread after the run: every job handed there so far is done first.
    work.Drain();
    return ReadBytes(ProtocolFolderPath() / InterimProtocolFileName());
}

std::filesystem::path WizardSession::ProtocolFolderPath() const {
    return ProtocolFolder(folder.path().toStdString());
}

std::filesystem::path WizardSession::FinalProtocolPath() const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ProtocolFolderPath(), error)) {
        const std::filesystem::path& file = entry.path();
        if (file.extension() == ".htm" && file.filename() != InterimProtocolFileName()) {
            return file;
        }
    }
    return {};
}

}  // namespace tesmar::testing
