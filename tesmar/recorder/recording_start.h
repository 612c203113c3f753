#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "tesmar/recorder/procedure.h"
#include "tesmar/recorder/recorder_session.h"
#include "tesmar/recorder/recording_start_time.h"
#include "tesmar/recorder/seconds_wait.h"

namespace tesmar {

inline constexpr const char* kTextNotWorking = "Прибор не перешел в режим \"РАБОТА\" ";
// The caption a message box gets when its owner gives none.
inline constexpr const char* kSystemDefaultCaption = "Ошибка";
inline constexpr const char* kTextStartWait = "Запуск регистратора...";

// Several recorders started together take one start: each reads its own clock, and the start is
// chosen for all of them once each has. A recorder started alone needs none: it starts at the
// next minute of its own clock (RecordingStartAfter).
class SharedRecordingStart {
public:
    virtual ~SharedRecordingStart() = default;
    // This recorder's clock read `seconds` (since 2000).
    virtual void ClockRead(std::uint32_t seconds) = 0;
    // The start for a recorder whose clock read `seconds`; none while it is not chosen yet.
    virtual std::optional<RecordingStartTime> StartFor(std::uint32_t seconds) const = 0;
};

// "Запуск" of the dips check: the recorder in setup mode, the event configuration written, a
// recording set to begin at the next whole minute of the recorder's clock (31 to 90 s ahead)
// and the operating mode "РАБОТА" entered; then the wait until that minute, one tick a second.
// One exchange with the recorder per step. A failed login ends it silently; any other failure
// is shown.
class RecordingStart final : public Procedure {
public:
    // How often a recorder started with others looks whether their start is chosen.
    static constexpr std::chrono::milliseconds kSharedStartPoll{100};

    // `toSetupMode` switches the recorder to setup mode without asking; it runs first.
    // `shared`: the start of the recorders started together with this one, if any.
    RecordingStart(RecorderSession& recorder, Procedure& toSetupMode,
                   SharedRecordingStart* shared = nullptr);

    // Seconds waited for the start minute.
    int Progress() const override { return wait_.Elapsed(); }

    // The recording is set up and the wait for its start is on.
    bool Waiting() const { return phase_ == Phase::Waiting; }
    int WaitSeconds() const { return wait_.Length(); }
    const RecordingStartTime& StartTime() const { return start_; }
    // The operator gave up waiting: the recorder records and is to go back to setup mode
    // (asking first).
    bool ReturnToSetupMode() const { return cancelledWhileWaiting_; }

private:
    enum class Phase { SetupMode, Configuring, Waiting, Done };
    // One exchange of the configuration, in the order the recorder expects them.
    struct Exchange {
        enum class Kind { Block, Write, ReadClock, Day, StartMinute, ConfirmWork };
        Kind kind;
        int reg = 0;  // register, or the offset in the configuration block
        std::vector<std::int32_t> words;
        bool loginFirst = true;
    };

    Body Run() override;
    void Cancelled() override;
    static std::vector<Exchange> Exchanges();
    Request RequestFor(const Exchange& exchange) const;

    RecorderSession& recorder_;
    Procedure& toSetupMode_;
    SharedRecordingStart* shared_;
    Phase phase_ = Phase::SetupMode;
    RecordingStartTime start_;
    SecondsWait wait_;
    bool cancelledWhileWaiting_ = false;
};

}  // namespace tesmar
