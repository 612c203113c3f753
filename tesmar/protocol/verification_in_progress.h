#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "tesmar/clock/clock.h"
#include "tesmar/core/operator_prompts.h"
#include "tesmar/core/signal_state.h"
#include "tesmar/core/step_results.h"
#include "tesmar/core/verification_record.h"

namespace tesmar {

// The line a verification reached its recorder through, as the connection page's entries. The
// profile is written only when the program ends in order, so after a crash only this file knows it.
struct LineInUse {
    std::string comPort;
    std::string bitRate;
    std::string modbusAddress;
    friend bool operator==(const LineInUse&, const LineInUse&) = default;
};

// What a verification in progress keeps beside its record.
struct ProgressMarks {
    int page = 0;       // the page the wizard is on
    LocalTime started;  // when the verification began
    // Finish was pressed: the moment its protocol carries, so that finishing again after a crash
    // writes the same files and the same journal entry.
    std::optional<LocalTime> finishing = std::nullopt;
    std::optional<LineInUse> line = std::nullopt;  // the line last connected through
};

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
    std::optional<LocalTime> finishing;
    std::optional<LineInUse> line;
};

// The newest layout of the file; a file of a later layout is refused.
inline constexpr int kProgressFileFormat = 2;

// The file's text; `started` stands in the record's time.
std::string ProgressFileText(const VerificationRecord& record, const SignalStateTable& states,
                             const StepResults& steps, const ProgressMarks& marks);
std::string ProgressFileText(const VerificationRecord& record, const SignalStateTable& states,
                             const StepResults& steps, int page, const LocalTime& started);
// Reads it back; RecordFileError names what is wrong (cut off, damaged, nested too deep, a number
// out of range, a later layout), whatever the text holds.
VerificationInProgress ParseProgressFile(std::string_view text);

// What the operator is asked at start about a verification left unfinished.
std::string ResumeQuestion(const VerificationInProgress& saved);

// The page a resumed verification opens on: the page reached, or the connection page when the
// page reached lies beyond it, since the recorder has to be connected again. A failed manual check
// skipped the recorder's steps, so its instruments page is reached again directly; a verification
// whose Finish was pressed needs no recorder any more and opens on the completion page.
int ResumePage(const VerificationInProgress& saved);

// Takes every result, test state and entry of a saved verification over into the running one,
// with the tolerances of its kind. Nothing of the connection is carried: no open port, no login.
void CarryOn(const VerificationInProgress& saved, VerificationRecord& record,
             SignalStateTable& states, StepResults& steps);

inline constexpr const char* kProgressFileName = "verification-in-progress.json";
inline constexpr const char* kUnfinishedFolderName = "unfinished";
// How many windows may each work on a verification of their own in one data folder.
inline constexpr int kProgressSlots = 64;

// The command that takes a verification kept aside back: tesmar --resume "FILE".
std::string ResumeCommand(const std::filesystem::path& file);

// The file of the verification one window works on, in the program's data folder. Each window
// keeps its verification in a file of its own ("verification-in-progress.json", then
// "verification-in-progress-2.json" and so on) and holds a lock on it while it lives, so that two
// windows never write one file, and a file is offered to carry on only when no window holds it.
class ProgressFile {
public:
    ProgressFile(std::filesystem::path folder, OperatorPrompts& prompts, const Clock& clock);
    ~ProgressFile();
    ProgressFile(const ProgressFile&) = delete;
    ProgressFile& operator=(const ProgressFile&) = delete;

    // This window's file (before it has taken one, the first one's name).
    const std::filesystem::path& Path() const { return path_; }
    OperatorPrompts& Prompts() const { return prompts_; }
    const Clock& Time() const { return clock_; }

    // At start: for each verification left unfinished that no window works on, asks whether to
    // carry on with it. Yes: the saved verification, whose file becomes this window's. No: the
    // file goes into the `unfinished` folder, never deleted, and the operator is told where. A
    // file that cannot be read is named to the operator and moved there too.
    std::optional<VerificationInProgress> OfferToResume();
    // The same for a file of another layout: `question` reads a file's text into the question
    // to ask, or throws RecordFileError when it cannot. The text of the file carried on.
    using Question = std::function<std::string(std::string_view text)>;
    std::optional<std::string> OfferToResume(const Question& question);

    // `tesmar --resume FILE`: takes a verification kept aside back into this window. A file of
    // the `unfinished` folder moves into this window's place; another one is copied. None when it
    // cannot be read or another window works on it (the operator is told); this window then
    // starts a verification of its own.
    std::optional<VerificationInProgress> TakeBack(const std::filesystem::path& file);
    // The same for a file of another layout: `read` throws RecordFileError when it cannot read
    // the text (what it answers is not used). The text of the file taken back.
    std::optional<std::string> TakeBack(const std::filesystem::path& file, const Question& read);

    // Replaces the file with this state (aside, flushed, renamed over). A folder that cannot be
    // written is reported once; the verification goes on in memory. True when written.
    bool Save(const VerificationRecord& record, const SignalStateTable& states,
              const StepResults& steps, const ProgressMarks& marks);
    bool Save(const VerificationRecord& record, const SignalStateTable& states,
              const StepResults& steps, int page, const LocalTime& started);

    // The same without a word to the operator, so that it may run away from the window; a
    // failure is told on the window's thread through TellSaveFailed().
    bool Write(const VerificationRecord& record, const SignalStateTable& states,
               const StepResults& steps, const ProgressMarks& marks);
    // Writes a text of its own in the file's place, the same way and without a word to the
    // operator (a bench keeps all its positions in one file). True when written.
    bool WriteText(std::string_view text);
    // The text of a save that failed, the first time only (none after that).
    std::optional<std::string> SaveFailedText();
    // Tells the operator of a save that failed, once.
    void TellSaveFailed();

    // Whether the file is there (something of this verification was saved).
    bool Exists() const;

    // The verification ended (Finish): nothing is left to carry on.
    void Remove();

    // Moves the file into `unfinished`: the new path, or none (with the reason in `error`).
    std::optional<std::filesystem::path> MoveToUnfinished(std::error_code& error);

private:
    struct Offer;
    // This window takes the first file no window holds and no verification is left in.
    bool Claim();
    void Adopt(int slot, int lockFd);
    // Lets this window's file go to other windows (a new start, or the window's end).
    void Release();
    // Asks about the file left in a slot; moves it aside when refused or unreadable.
    Offer OfferLeftOver(const std::filesystem::path& file, const Question& question);
    std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file,
                                                   const std::string& suffix,
                                                   std::error_code& error);

    std::filesystem::path folder_;
    std::filesystem::path path_;
    OperatorPrompts& prompts_;
    const Clock& clock_;
    int slot_ = 0;  // 0: none taken yet
    int lockFd_ = -1;
    bool failureReported_ = false;
};

// At start: offers to carry on with a verification left unfinished and takes it over when the
// operator agrees (`started` becomes its start). The page the wizard opens on.
int ResumeOrStartAfresh(ProgressFile& file, VerificationRecord& record, SignalStateTable& states,
                        StepResults& steps, LocalTime& started);

// At start: takes back the verification of `resume` when given (else offers the ones left
// unfinished), or starts afresh at `now`. What the keeper goes on with; its page is the one the
// wizard opens on.
ProgressMarks StartOrCarryOn(ProgressFile& file, const std::optional<std::filesystem::path>& resume,
                             VerificationRecord& record, SignalStateTable& states,
                             StepResults& steps, const LocalTime& now);

// Where a keeper's saves are written: without one in place; the window hands them to its work
// thread, so that it never waits for the disk.
class SaveLane {
public:
    virtual ~SaveLane() = default;
    // `write` runs after every write posted before it; then `written` runs on the poster's
    // thread with what `write` answered (false also when it threw).
    virtual void Post(std::function<bool()> write, std::function<void(bool written)> written) = 0;
    // Returns once every write posted so far has been done.
    virtual void Drain() = 0;
};

// Keeps one running verification on disk: every change a page makes is saved at once.
class ProgressKeeper {
public:
    ProgressKeeper(ProgressFile& file, const VerificationRecord& record,
                   const SignalStateTable& states, const StepResults& steps, ProgressMarks marks);
    ProgressKeeper(ProgressFile& file, const VerificationRecord& record,
                   const SignalStateTable& states, const StepResults& steps, LocalTime started);

    // From now on each save writes a copy of the verification through `lane`, one after another
    // in the order saved; the close and the end wait for them. None: in place again.
    void SaveThrough(SaveLane* lane) { lane_ = lane; }
    // Returns once every save handed to the lane is written.
    void Drain();

    // The operator landed on `page`; saves.
    void PageReached(int page);
    // A page changed the record; saves.
    void Save();
    // The recorder answered through this line; kept with the next save.
    void ConnectedThrough(const LineInUse& line);
    // The line of the verification carried on, or none.
    const std::optional<LineInUse>& Line() const { return marks_.line; }

    // Finish: the moment its protocol carries. The first Finish takes `now` and saves it before
    // anything is written; a Finish again of the same record (after a crash, or after a write
    // that failed) takes the moment kept. Called away from the window with a lane, when it says
    // nothing: a save that failed is told by SaveFailedText().
    LocalTime FinishingMoment(const LocalTime& now);
    // The text of a save of FinishingMoment that failed, once; for the window's thread to show.
    std::optional<std::string> SaveFailedText();

    // Finish done: the file goes, and nothing is saved any more.
    void End();
    // Finish could not write its files: the file stays where it is, to be offered at the next
    // start, and nothing is saved any more. The operator's text saying where it is (or that it
    // could not be kept).
    std::string LeaveForNextStart();
    // A confirmed close: the verification goes into `unfinished` (saved once more first), and the
    // operator is told where and how to take it back. Nothing entered yet: nothing to keep.
    void CloseUnfinished();

private:
    // The record as the protocol reads it, at no particular time.
    std::string RecordText() const;
    // Writes the verification as it is now: a copy through the lane, or in place.
    void Write();

    ProgressFile& file_;
    const VerificationRecord& record_;
    const SignalStateTable& states_;
    const StepResults& steps_;
    ProgressMarks marks_;
    std::string finishingRecord_;  // the record Finish fixed its moment for
    // Set by Finish's work away from the window, read on the window's thread.
    std::atomic<bool> ended_ = false;
    bool momentUnsaved_ = false;  // FinishingMoment's save failed, not told yet
    SaveLane* lane_ = nullptr;
};

}  // namespace tesmar
