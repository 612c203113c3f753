#pragma once

// The real wizard, offscreen and in-process, talking over a pseudo-terminal to the recorder
// emulator. Prompts are scripted and the window's procedure timers run a thousand times faster
// than the delays they stand for, so a one-minute measurement run takes a fraction of a second.
//
//   WizardSession s;                       // emulator started, wizard on the intro page
//   ASSERT_TRUE(s.ConnectPeriodic());      // through the manual steps and the connection
//   s.Control("signal 7");                 // what the emulator's calibrator outputs
//   ASSERT_TRUE(s.WaitFor([&] { return ...; }));
//   s.Measure(*s.WalkTo<MeasurementPage>(kStarPage), 0);  // "Пуск" on the calibrator's signal

#include <QTemporaryDir>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tesmar/clock/clock.h"
#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/link/modbus_client.h"
#include "tesmar/protocol/verification_in_progress.h"
#include "tesmar/ui/adapters/work_thread.h"
#include "tesmar/ui/adapters/worker_thread_line.h"
#include "tesmar/ui/pages/dips_page.h"
#include "tesmar/ui/pages/measurement_page.h"
#include "tesmar/ui/tesmar_sheet.h"
#include "tesmar/ui/wizard_page.h"
#include "tesmar/ui/work_thread_saves.h"
#include "tests/e2e/recorder_emulator_process.h"
#include "tests/support/fake_seams.h"

namespace tesmar::testing {

// The machine's clock, with window timers shortened by a factor; its wall clock may run ahead.
class CompressedClock final : public Clock {
public:
    static constexpr int kFactor = 1000;

    LocalTime Now() const override {
        if (ahead_.count() == 0) {
            return system_.Now();
        }
        const std::time_t moment =
            std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + ahead_);
        std::tm local{};
        localtime_r(&moment, &local);
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour,        local.tm_min,     local.tm_sec};
    }
    // The wall clock from now on shows this much later, as a start hours after the last would.
    void RunAhead(std::chrono::minutes ahead) { ahead_ = ahead; }
    std::chrono::steady_clock::time_point Monotonic() const override { return system_.Monotonic(); }
    std::chrono::milliseconds TimerInterval(std::chrono::milliseconds delay) const override {
        return delay / kFactor;
    }

private:
    SystemClock system_;
    std::chrono::minutes ahead_{0};
};

// Where a session keeps its verification in progress and its protocols, so that a later session
// (a later process) carries it on as the program does after a crash.
struct KeptVerification {
    std::filesystem::path dataFolder;    // the program's own folder in the data home
    std::filesystem::path protocolBase;  // protocols go to its "Protocol" folder
};

class WizardSession {
public:
    // The emulator's password as the password dialog yields it (digits 1234 5678).
    static constexpr std::uint32_t kPassword = 0x04D2162E;

    // Starts the emulator (address 1, ASCII framing, plus `emulatorOptions`) and opens the wizard
    // on its intro page, with the emulator's line stored as the port to connect through. The
    // wizard's command-line `arguments` take effect as at the program's start; the simulator's
    // draws are seeded alike in every run. With `kept`, the verification is kept as the program
    // keeps it, and one found there is carried on (every prompt answered Yes).
    explicit WizardSession(const std::vector<std::string>& emulatorOptions = {},
                           const std::vector<std::string>& arguments = {},
                           const std::optional<KeptVerification>& kept = {});
    ~WizardSession();
    WizardSession(const WizardSession&) = delete;
    WizardSession& operator=(const WizardSession&) = delete;

    // A periodic verification through the manual steps and the connection page: true when the
    // clock page shows with the emulator's serial number in the record.
    bool ConnectPeriodic() { return Connect(VerificationKind::Periodic); }
    // The same for either kind, the manual steps filled in so that they pass.
    bool Connect(VerificationKind kind);

    // Fills the operator's entries on each page and presses Next until `index` is the current
    // page; the page when it is a `Page`, otherwise nullptr.
    template <typename Page = WizardPage>
    Page* WalkTo(int index) {
        StepTo(index);
        return sheet->CurrentIndex() == index ? Current<Page>() : nullptr;
    }

    // Plays the item's signal on the calibrator and presses "Пуск"; `midRun` runs once a third
    // of the readings are in. True when the run has ended.
    bool Measure(
        MeasurementPage& page, int item, const std::function<void()>& midRun = [] {});

    // "Запуск" and "Считать" for one item of the dips page, while the emulator's calibrator plays
    // the item's signal by itself once the recording has started. The item's state afterwards;
    // not tested when the recording did not start.
    SignalState CheckEvent(CPage10& page, int item);

    // One exchange on the wizard's line, behind the wizard's back; its answer, once in.
    Reply Exchange(const Request& request);

    // One control command to the emulator, its one-line answer back.
    std::string Control(const std::string& command) const { return emulator.Control(command); }

    // Runs the event loop until `done` holds; false after `limit` of real time.
    static bool WaitFor(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(20));

    template <typename Page>
    Page* Current() const {
        return qobject_cast<Page*>(sheet->Page(sheet->CurrentIndex()));
    }

    // The interim protocol, as written after a measurement run (empty when there is none).
    std::string InterimProtocol();
    // The protocol folder and the final protocol in it (the only file there besides the
    // interim one and the record beside it); empty when there is none.
    std::filesystem::path ProtocolFolderPath() const;
    std::filesystem::path FinalProtocolPath() const;

    emu::testing::EmulatorProcess emulator;
    QTemporaryDir folder;
    VerificationRecord record;
    SignalStateTable signalStates;
    StepResults results;
    ScriptedPrompts prompts;
    MemoryProfile profile;
    CompressedClock clock;
    RecordingShell shell;
    std::ostringstream trace;
    ModbusClient client{clock, trace};
    // As in the program: the client talks on a worker thread, whose answers come back to the
    // window's thread as events.
    WorkerThreadLine line{client};
    RecorderSession recorder{line, prompts, record};
    WizardContext context;
    std::optional<ProgressFile> progressFile;
    std::optional<ProgressKeeper> progress;
    // As in the program: Finish writes its files and the journal's entry on a thread of its own,
    // and the verification in progress is saved there. Declared before the sheet, which hands it
    // work: the sheet goes first and waits for that work to be done.
    WorkThread work;
    WorkThreadSaves saves{work};
    std::unique_ptr<CTesmarSheet> sheet;

private:
    void StepTo(int index);
};

}  // namespace tesmar::testing
