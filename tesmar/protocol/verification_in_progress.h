#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tesmar/core/clock.h"
#include "tesmar/core/operator_prompts.h"
#include "tesmar/core/signal_state.h"
#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"

namespace tesmar {

// A verification as kept on disk while it goes on, so that a crash, a power cut or a closed
// window loses nothing entered: the record in the record file's format, the signal test states,
// the page reached and where a failed manual check sends Back.
struct VerificationInProgress {
    VerificationRecord record;
    SignalStateTable signalStates;
    StepResults steps;
    int page = 0;
    std::int32_t returnPageIndex = -1;
    LocalTime started;  // when the verification began
};

// The newest layout of the file; a file of a later layout is refused.
inline constexpr int kProgressFileFormat = 1;

// The file's text; `started` stands in the record's time.
std::string ProgressFileText(const VerificationRecord& record, const SignalStateTable& states,
                             const StepResults& steps, int page, const LocalTime& started);
// Reads it back; RecordFileError names what is wrong (cut off, damaged, a later layout).
VerificationInProgress ParseProgressFile(std::string_view text);

// The page a resumed verification opens on: the page reached, or the connection page when the
// page reached lies beyond it, since the recorder has to be connected again. A failed manual check
// skipped the recorder's steps, so its instruments page is reached again directly.
int ResumePage(const VerificationInProgress& saved);

// Takes every result, test state and entry of a saved verification over into the running one,
// with the tolerances of its kind. Nothing of the connection is carried: no open port, no login.
void CarryOn(const VerificationInProgress& saved, VerificationRecord& record,
             SignalStateTable& states, StepResults& steps);

inline constexpr const char* kProgressFileName = "verification-in-progress.json";
inline constexpr const char* kUnfinishedFolderName = "unfinished";

// The one file of the verification in progress in the program's data folder.
class ProgressFile {
public:
    ProgressFile(std::filesystem::path folder, OperatorPrompts& prompts, const Clock& clock);

    const std::filesystem::path& Path() const { return path_; }

    // At start: when a verification was left unfinished, asks whether to carry on with it. Yes:
    // the saved verification. No: the file goes into the `unfinished` folder, never deleted. A
    // file that cannot be read is named to the operator and moved there too.
    std::optional<VerificationInProgress> OfferToResume();

    // Replaces the file with this state (aside, flushed, renamed over). A folder that cannot be
    // written is reported once; the verification goes on in memory.
    void Save(const VerificationRecord& record, const SignalStateTable& states,
              const StepResults& steps, int page, const LocalTime& started);

    // The verification ended (Finish, or Cancel confirmed): nothing is left to carry on.
    void Remove();

private:
    // Moves the file into `unfinished`; the new path, or none when it could not be moved.
    std::optional<std::filesystem::path> MoveAside(const std::string& suffix);

    std::filesystem::path folder_;
    std::filesystem::path path_;
    OperatorPrompts& prompts_;
    const Clock& clock_;
    bool failureReported_ = false;
};

// At start: offers to carry on with a verification left unfinished and takes it over when the
// operator agrees (`started` becomes its start). The page the wizard opens on.
int ResumeOrStartAfresh(ProgressFile& file, VerificationRecord& record, SignalStateTable& states,
                        StepResults& steps, LocalTime& started);

// Keeps one running verification on disk: every change a page makes is saved at once.
class ProgressKeeper {
public:
    ProgressKeeper(ProgressFile& file, const VerificationRecord& record,
                   const SignalStateTable& states, const StepResults& steps, LocalTime started);

    // The operator landed on `page`; saves.
    void PageReached(int page);
    // A page changed the record; saves.
    void Save();
    // Finish or Cancel: the file goes, and nothing is saved any more.
    void End();

private:
    ProgressFile& file_;
    const VerificationRecord& record_;
    const SignalStateTable& states_;
    const StepResults& steps_;
    LocalTime started_;
    int page_ = 0;
    bool ended_ = false;
};

}  // namespace tesmar
