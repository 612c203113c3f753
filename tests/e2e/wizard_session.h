#pragma once

// The real wizard, offscreen and in-process, talking over a pseudo-terminal to the recorder
// emulator. Prompts are scripted and the window's procedure timers run a thousand times faster
// than the delays they stand for, so a one-minute measurement run takes a fraction of a second.
//
//   WizardSession s;                       // emulator started, wizard on the intro page
//   ASSERT_TRUE(s.ConnectPeriodic());      // through the manual steps and the connection
//   s.Control("signal 7");                 // what the emulator's calibrator outputs
//   ASSERT_TRUE(s.WaitFor([&] { return ...; }));

#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tesmar/core/clock.h"
#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"
#include "tesmar/link/modbus_client.h"
#include "tesmar/ui/tesmar_sheet.h"
#include "tesmar/ui/wizard_page.h"
#include "tests/e2e/recorder_emulator_process.h"
#include "tests/support/fake_seams.h"

namespace tesmar::testing {

// The machine's clock, with window timers shortened by a factor.
class CompressedClock final : public Clock {
public:
    static constexpr int kFactor = 1000;

    LocalTime Now() const override { return system_.Now(); }
    std::chrono::steady_clock::time_point Monotonic() const override { return system_.Monotonic(); }
    void Wait(std::chrono::milliseconds duration) override { system_.Wait(duration); }
    std::chrono::milliseconds TimerInterval(std::chrono::milliseconds delay) const override {
        return delay / kFactor;
    }

private:
    SystemClock system_;
};

class WizardSession {
public:
    // The emulator's password as the password dialog yields it (digits 1234 5678).
    static constexpr std::uint32_t kPassword = 0x04D2162E;

    // Starts the emulator (address 1, ASCII framing, plus `emulatorOptions`) and opens the wizard
    // on its intro page, with the emulator's line stored as the port to connect through.
    explicit WizardSession(const std::vector<std::string>& emulatorOptions = {});
    ~WizardSession();
    WizardSession(const WizardSession&) = delete;
    WizardSession& operator=(const WizardSession&) = delete;

    // A periodic verification through the manual steps and the connection page: true when the
    // clock page shows with the emulator's serial number in the record.
    bool ConnectPeriodic();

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
    std::string InterimProtocol() const;

    emu::testing::EmulatorProcess emulator;
    QTemporaryDir folder;
    VerificationRecord record;
    StepResults results;
    ScriptedPrompts prompts;
    MemoryProfile profile;
    CompressedClock clock;
    RecordingShell shell;
    std::ostringstream trace;
    ModbusClient server{clock, trace};
    WizardContext context;
    std::unique_ptr<CTesmarSheet> sheet;
};

}  // namespace tesmar::testing
