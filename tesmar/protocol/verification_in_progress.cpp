/*
 * Keeps a running verification on disk, so that it can be carried on after a crash or a deliberate
 * close. The state is a JSON wrapper around the record file's text, kept in one of several
 * numbered places, each guarded by a flock on its own lock file, so windows can work side by side.
 * StartOrCarryOn comes first and copies any accepted state into the caller's objects.
 * ProgressKeeper then refers to those same objects and saves them through ProgressFile, directly
 * or on a lane, until End, LeaveForNextStart or CloseUnfinished stops it.
 */
#include "tesmar/protocol/verification_in_progress.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <system_error>
#include <utility>

#include "tesmar/core/wizard_navigation.h"
#include "tesmar/protocol/c_format.h"
#include "tesmar/protocol/json_fields.h"
#include "tesmar/protocol/protocol_file.h"
#include "tesmar/protocol/record_file.h"

namespace tesmar {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Far beyond a whole verification's file (a few hundred kilobytes); a bigger one is not read.
constexpr std::uintmax_t kLargestFile = 16 * 1024 * 1024;

std::string DateAndTime(const LocalTime& t) {
    return FormatC("%02d.%02d.%04d в %02d:%02d", t.day, t.month, t.year, t.hour, t.minute);
}

}  // namespace

// A negative serial number means none is known yet, so the question leaves it out. Otherwise it is
// padded to five digits: 42 appears as 00042.
std::string ResumeQuestion(const VerificationInProgress& saved) {
    const std::string begun = DateAndTime(saved.started);
    if (saved.record.serialNumber < 0) {
        return "Обнаружена незавершенная поверка, начатая " + begun + ". Продолжить ее?";
    }
    return FormatC("Обнаружена незавершенная поверка регистратора Зав.№%05d, начатая ",
                   saved.record.serialNumber) +
           begun + ". Продолжить ее?";
}

namespace {

// Without a `moved` path the sentence about the new location drops out, as the file then still
// lies where it was.
std::string UnreadableText(const fs::path& file, const std::optional<fs::path>& moved) {
    return "Не удалось прочитать файл незавершенной поверки " + file.string() +
           (moved ? ". Файл перемещен в " + moved->string() : std::string()) +
           ". Поверка начнется заново.";
}

// Where a verification was put aside and how to take it back.
std::string KeptAsideText(const char* lead, const fs::path& moved) {
    return lead + moved.string() + "\nЕе можно продолжить позже, запустив программу командой\n" +
           ResumeCommand(moved);
}

// Accepts JSON integers only, so 3.0 or "3" is refused like a missing key. The range check comes
// before the cast, which therefore cannot lose digits.
int WholeNumber(const json& root, const char* key, int min, int max) {
    const auto it = root.find(key);
    if (it == root.end() || !it->is_number_integer() || it->get<long long>() < min ||
        it->get<long long>() > max) {
        throw RecordFileError(std::string(key) + ": must be a whole number from " +
                              std::to_string(min) + " to " + std::to_string(max));
    }
    return static_cast<int>(it->get<long long>());
}

// Exactly three members are demanded and each of the three names is looked up, so a misspelt or
// additional field is refused too.
LineInUse Line(const json& value) {
    const auto text = [&value](const char* key) {
        const auto it = value.find(key);
        if (it == value.end() || !it->is_string()) {
            throw RecordFileError(std::string("line.") + key + ": must be a text");
        }
        return it->get<std::string>();
    };
    // Must run before the lookups below, which expect an object.
    if (!value.is_object() || value.size() != 3) {
        throw RecordFileError("line: must be an object of port, bit_rate and address");
    }
    return {text("port"), text("bit_rate"), text("address")};
}

// The whole file, when it is a plain file of a sensible size; the reason otherwise. Opened without
// waiting, so a pipe in its place never holds the start up.
std::optional<std::string> ReadWhole(const fs::path& file, std::string& why) {
    // O_NOCTTY keeps a terminal device at this path from becoming the controlling terminal. The
    // type is checked on the open descriptor afterwards, so the check and the reading concern the
    // same file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        why = FileErrorText(std::error_code(errno, std::generic_category()));
        return std::nullopt;
    }
    // `why` doubles as the success flag: the text is returned only if it is still empty at the
    // end, so callers must pass in an empty string.
    struct stat info {};
    std::string text;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "это не файл";
    } else if (static_cast<std::uintmax_t>(info.st_size) > kLargestFile) {
        why = "слишком большой файл";
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                why = FileErrorText(std::error_code(errno, std::generic_category()));
                break;
            }
            // The size is counted again while reading, because the file may have grown since
            // fstat. A read of 0 bytes is the normal end and leaves `why` empty, so an empty file
            // gives an empty text, not a failure.
            if (got == 0 || text.size() + static_cast<std::size_t>(got) > kLargestFile) {
                why = got == 0 ? "" : "слишком большой файл";
                break;
            }
            text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (!why.empty()) {
        return std::nullopt;
    }
    return text;
}

// Busy means that another open descriptor holds the lock. Unavailable means that no lock could be
// had at all; callers then treat the place like a free one and carry the descriptor -1.
enum class LockState { Ours, Busy, Unavailable };

// Takes the lock of one window's file without waiting. A lock file that cannot be opened (a
// folder that cannot be written) leaves the file unguarded, as it is for every window then.
LockState TryLock(const fs::path& lockFile, int& fd) {
    fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) {
        // A lock file that may be read but not written still serves, since flock does not depend
        // on the mode in which the file was opened.
        fd = ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }
    if (fd < 0) {
        return LockState::Unavailable;
    }
    // On success `fd` stays open and belongs to the caller: the lock lasts until it is closed. In
    // the other two outcomes `fd` is -1 and there is nothing to close.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        // errno is read before close, which may overwrite it.
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        fd = -1;
        return busy ? LockState::Busy : LockState::Unavailable;
    }
    return LockState::Ours;
}

// The first place has no number: slot 1 gives "verification-in-progress", slot 2 gives
// "verification-in-progress-2". The state file and its lock file differ only in the extension.
std::string SlotStem(int slot) {
    return slot == 1 ? std::string("verification-in-progress")
                     : "verification-in-progress-" + std::to_string(slot);
}

fs::path SlotFile(const fs::path& folder, int slot) {
    return folder / (SlotStem(slot) + ".json");
}

fs::path LockFile(const fs::path& folder, int slot) {
    return folder / (SlotStem(slot) + ".lock");
}

// Looks at the entry itself without following links, so even a link that leads nowhere counts as
// present and its place is not taken for empty.
bool Present(const fs::path& file) {
    std::error_code error;
    const fs::file_type type = fs::symlink_status(file, error).type();
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

// Renames without ever replacing what is at `to`; false with errno set otherwise.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
    // The kernel checks and renames in one step, so two windows moving files to the same name
    // cannot overwrite each other. EINVAL or ENOSYS means that the flag or the call is not
    // supported, and only then are the other ways tried.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without the flag: a hard link cannot replace either.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    // EPERM is the usual answer of a file system without hard links, and leads to the plain rename
    // below. Any other error, EEXIST among them, goes back to the caller in errno.
    if (errno != EPERM && errno != EISDIR) {
        return false;
    }
    if (Present(to)) {
        // Set by hand so that MoveAside sees a taken name here just as it does from the kernel,
        // and tries the next one.
        errno = EEXIST;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// Both sides are made absolute and their links and ".." resolved, so different spellings of one
// folder match. Only the direct parent counts; a file in a subfolder is not inside.
bool Inside(const fs::path& file, const fs::path& folder) {
    std::error_code error;
    const fs::path parent = fs::weakly_canonical(fs::absolute(file, error).parent_path(), error);
    return !error && parent == fs::weakly_canonical(fs::absolute(folder, error), error);
}

}  // namespace

// The path is absolute so that the command works from any working directory, and quoted because
// the names MoveAside builds contain a space.
std::string ResumeCommand(const fs::path& file) {
    return "tesmar --resume \"" + fs::absolute(file).lexically_normal().string() + "\"";
}

// The two optional fields are left out altogether when unset, which ParseProgressFile accepts. A
// field added here must also be added to the parser's list of known names, or the program will
// refuse its own files.
std::string ProgressFileText(const VerificationRecord& record, const SignalStateTable& states,
                             const StepResults& steps, const ProgressMarks& marks) {
    std::string text = FormatC("{\n\"format\": %d,\n\"page\": %d,\n\"return_page\": %d,\n",
                               kProgressFileFormat, marks.page, record.returnPageIndex);
    if (marks.finishing) {
        text += "\"finishing\": \"" + MomentToJson(*marks.finishing) + "\",\n";
    }
    if (marks.line) {
        // Goes through the JSON library because port and address are free texts whose quotes and
        // backslashes need escaping.
        text += "\"line\": " +
                json{{"port", marks.line->comPort},
                     {"bit_rate", marks.line->bitRate},
                     {"address", marks.line->modbusAddress}}
                    .dump() +
                ",\n";
    }
    // The record is written as the record file writes it, so both read back alike.
    return text + "\"record\": " + RecordFileText(record, steps, states, marks.started) + "}\n";
}

std::string ProgressFileText(const VerificationRecord& record, const SignalStateTable& states,
                             const StepResults& steps, int page, const LocalTime& started) {
    return ProgressFileText(record, states, steps, ProgressMarks{page, started});
}

// Every refusal raised inside the try block leaves as RecordFileError, the one type that
// OfferLeftOver and TakeBack catch to treat a file as unreadable.
VerificationInProgress ParseProgressFile(std::string_view text) {
    const json root = ParseBoundedJson(text);
    try {
        if (!root.is_object()) {
            throw RecordFileError("must be an object");
        }
        for (const auto& [key, value] : root.items()) {
            if (key != "format" && key != "page" && key != "return_page" && key != "record" &&
                key != "finishing" && key != "line") {
                throw RecordFileError(key + ": unknown field");
            }
        }
        // Lower format numbers are let through and only higher ones refused. The upper limit is
        // that of int, so that a later format gets its own message instead of a range error.
        const int format = WholeNumber(root, "format", 1, std::numeric_limits<int>::max());
        if (format > kProgressFileFormat) {
            throw RecordFileError("format " + std::to_string(format) +
                                  " is of a later version of the program");
        }
        VerificationInProgress saved;
        saved.page = WholeNumber(root, "page", kIntroPage, kCompletionPage);
        saved.returnPageIndex =
            WholeNumber(root, "return_page", kNoReturnPage, kInstrumentsPage - 1);
        if (const auto finishing = root.find("finishing"); finishing != root.end()) {
            saved.finishing = MomentFromJson(*finishing, "finishing");
        }
        if (const auto line = root.find("line"); line != root.end()) {
            saved.line = Line(*line);
        }
        const auto record = root.find("record");
        if (record == root.end()) {
            throw RecordFileError("record: is missing");
        }
        // The nested object is turned back into text so that the record file's own parser checks
        // it by the same rules as a separate record file.
        RecordFile file = ParseRecordFile(record->dump());
        saved.record = std::move(file.record);
        saved.signalStates = file.states;
        saved.steps = std::move(file.steps);
        saved.started = file.localTime;
        return saved;
    } catch (const json::exception& e) {
        // Translates errors of the JSON library itself, so callers need not know it.
        throw RecordFileError(e.what());
    }
}

// A verification that was being finished goes straight to the completion page. Pages up to the
// connection page, and any page with a return page set, are kept. Later ones fall back to the
// connection page, since the file stores the line's settings but no open connection.
int ResumePage(const VerificationInProgress& saved) {
    if (saved.finishing) {
        return kCompletionPage;
    }
    if (saved.page <= kConnectionPage || saved.returnPageIndex != kNoReturnPage) {
        return saved.page;
    }
    return kConnectionPage;
}

// Replaces the record as a whole, except that `debug` stays as set in the running program. The
// return page has its own field in the file and must be put back after the assignment, which would
// overwrite it.
void CarryOn(const VerificationInProgress& saved, VerificationRecord& record,
             SignalStateTable& states, StepResults& steps) {
    const bool debug = record.debug;
    record = saved.record;
    record.debug = debug;
    record.returnPageIndex = saved.returnPageIndex;
    states = saved.signalStates;
    steps = saved.steps;
}

// If both members are unset, the file could neither be resumed nor moved, and its place must not
// be taken: the next save would overwrite it.
struct ProgressFile::Offer {
    std::optional<std::string> resumed;  // the file's text
    bool movedAside = false;             // refused or unreadable, and out of the way now
};

// path_ is built from folder_, so folder_ has to be declared first in the class. No place is held
// yet: slot_ becomes nonzero only in Adopt.
ProgressFile::ProgressFile(fs::path folder, OperatorPrompts& prompts, const Clock& clock)
    : folder_(std::move(folder)), path_(SlotFile(folder_, 1)), prompts_(prompts), clock_(clock) {}

// Gives up the lock but leaves the state file, which is how a verification survives until the next
// start.
ProgressFile::~ProgressFile() {
    Release();
}

// Takes over ownership of `lockFd`, which may be -1 for an unguarded place, and closes the lock
// held before. Call it only with the lock just taken for this slot, because the cleanup below
// deletes this place's partial files.
void ProgressFile::Adopt(int slot, int lockFd) {
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
    slot_ = slot;
    lockFd_ = lockFd;
    path_ = SlotFile(folder_, slot);
    // Temporary files of this place that a killed window left behind; no one else writes here.
    std::error_code error;
    for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
        if (IsPartialFileOf(path_, it->path())) {
            std::error_code gone;
            fs::remove(it->path(), gone);
        }
    }
}

// Takes the first place that is neither locked by another window nor occupied by a saved file.
// False means that all places are in use, and slot_ stays as it was.
bool ProgressFile::Claim() {
    std::error_code error;
    fs::create_directories(folder_, error);
    for (int slot = 1; slot <= kProgressSlots; ++slot) {
        int fd = -1;
        if (TryLock(LockFile(folder_, slot), fd) == LockState::Busy) {
            continue;
        }
        // A verification left here is offered at the next start, never written over.
        if (Present(SlotFile(folder_, slot))) {
            if (fd >= 0) {
                ::close(fd);
            }
            continue;
        }
        Adopt(slot, fd);
        return true;
    }
    return false;
}

// Closing the descriptor drops the flock. The lock file stays on disk, because OfferToResume takes
// its presence as the sign that a place was once used. path_ returns to the first place, so Path()
// still names the right folder.
void ProgressFile::Release() {
    if (lockFd_ >= 0) {
        ::close(lockFd_);
    }
    lockFd_ = -1;
    slot_ = 0;
    path_ = SlotFile(folder_, 1);
}

std::optional<VerificationInProgress> ProgressFile::OfferToResume() {
    // The callback also serves as the validity check: ParseProgressFile throws on a bad text, and
    // the file is then put aside as unreadable. Only raw text comes back, so the accepted one is
    // parsed a second time below.
    const std::optional<std::string> text = OfferToResume(
        [](std::string_view text) { return ResumeQuestion(ParseProgressFile(text)); });
    if (!text) {
        return std::nullopt;
    }
    return ParseProgressFile(*text);
}

// Goes through all places, asking about each file left behind until one is accepted. On a refusal
// the first place found free is kept for the new verification. If none was free, slot_ stays 0 and
// the first save tries Claim.
std::optional<std::string> ProgressFile::OfferToResume(const Question& question) {
    // Needed before the loop: flock treats a second open of the same lock file as a stranger even
    // within one process, so a lock still held here would make the window's own place look busy.
    Release();
    std::error_code error;
    fs::create_directories(folder_, error);
    for (int slot = 1; slot <= kProgressSlots; ++slot) {
        if (slot == slot_) {
            continue;
        }
        const fs::path file = SlotFile(folder_, slot);
        const fs::path lock = LockFile(folder_, slot);
        // Places are taken from the first on and their lock files stay: none of the places
        // beyond one never used has been used either.
        const bool used = Present(file) || Present(lock);
        // `used` has to be worked out before this attempt, because TryLock creates the lock file
        // and would make an untouched place look used.
        int fd = -1;
        if (TryLock(lock, fd) == LockState::Busy) {
            continue;  // another window works on it
        }
        if (!Present(file)) {
            // The first free place is taken at once, but the search goes on, as later places may
            // hold a file. With place 1 free and a file in place 2, place 1 is adopted first; a
            // Yes to place 2 then adopts that and releases place 1.
            if (slot_ == 0) {
                Adopt(slot, fd);
            } else if (fd >= 0) {
                ::close(fd);
            }
            if (!used) {
                break;
            }
            continue;
        }
        Offer offer = OfferLeftOver(file, question);
        if (offer.resumed) {
            Adopt(slot, fd);
            return offer.resumed;
        }
        // The file has been moved away, so its place is empty and can serve the new verification.
        // Otherwise the lock is closed and the place left alone.
        if (offer.movedAside && slot_ == 0) {
            Adopt(slot, fd);
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    return std::nullopt;
}

// The caller holds the place's lock if one could be had. `question` both checks the text and words
// the prompt; when it throws, `saved` stays empty and the file counts as unreadable.
ProgressFile::Offer ProgressFile::OfferLeftOver(const fs::path& file, const Question& question) {
    std::string why;
    std::optional<std::string> saved;
    std::string asked;
    if (std::optional<std::string> text = ReadWhole(file, why)) {
        try {
            asked = question(*text);
            saved = std::move(text);
        } catch (const RecordFileError&) {
        }
    }
    std::error_code error;
    if (!saved) {
        // The suffix becomes part of the new name, so unreadable files can be told from refused
        // ones in the folder.
        const auto moved = MoveAside(file, " unreadable", error);
        prompts_.Message(UnreadableText(file, moved), MessageIcon::Warning);
        return {std::nullopt, moved.has_value()};
    }
    if (prompts_.Message(asked, MessageIcon::Question, MessageButtons::YesNo) == Answer::Yes) {
        return {std::move(saved), false};
    }
    // Any answer but Yes moves the file instead of deleting it, and the message tells the operator
    // how to take it back.
    if (const auto moved = MoveAside(file, "", error)) {
        prompts_.Message(KeptAsideText("Незавершенная поверка перенесена в файл\n", *moved),
                         MessageIcon::Information);
        return {std::nullopt, true};
    }
    prompts_.Message("Не удалось перенести незавершенную поверку из файла " + file.string() +
                         " в папку " + (folder_ / kUnfinishedFolderName).string() + ": " +
                         FileErrorText(error) +
                         ".\nФайл оставлен на месте, и поверка будет снова предложена при "
                         "следующем запуске программы.",
                     MessageIcon::Warning);
    return {};
}

std::optional<VerificationInProgress> ProgressFile::TakeBack(const fs::path& file) {
    const std::optional<std::string> text = TakeBack(
        file, [](std::string_view text) { return ResumeQuestion(ParseProgressFile(text)); });
    if (!text) {
        return std::nullopt;
    }
    return ParseProgressFile(*text);
}

// Two cases: a file that is itself one of the places is resumed where it lies, under its lock; any
// other file is checked first and then moved or copied into a newly claimed place. Whenever
// nothing can be resumed, a place is still claimed for the new verification.
std::optional<std::string> ProgressFile::TakeBack(const fs::path& file, const Question& read) {
    Release();
    std::error_code error;
    fs::create_directories(folder_, error);
    for (int slot = 1; slot <= kProgressSlots; ++slot) {
        // Compares the files themselves, not their paths, so a link or another spelling of the
        // same file is recognised. A place without a file cannot match.
        if (!fs::equivalent(file, SlotFile(folder_, slot), error)) {
            continue;
        }
        // One of the files windows work on: taken only when no window holds it.
        int fd = -1;
        if (TryLock(LockFile(folder_, slot), fd) == LockState::Busy) {
            prompts_.Message("Поверка из файла " + file.string() +
                                 " уже открыта в другом окне программы. Начнется новая поверка.",
                             MessageIcon::Warning);
            Claim();
            return std::nullopt;
        }
        std::optional<std::string> resumed;
        std::string why;
        if (std::optional<std::string> text = ReadWhole(file, why)) {
            try {
                // Called only for its exception; the question it returns is not needed, since the
                // operator named the file himself.
                read(*text);
                resumed = std::move(text);
            } catch (const RecordFileError&) {
            }
        }
        if (!resumed) {
            const auto moved = MoveAside(file, " unreadable", error);
            prompts_.Message(UnreadableText(file, moved), MessageIcon::Warning);
            // The lock has to be closed before Claim, which opens the lock file anew and would
            // otherwise find this very place busy.
            if (fd >= 0) {
                ::close(fd);
            }
            Claim();
            return std::nullopt;
        }
        Adopt(slot, fd);
        return resumed;
    }

    std::string why;
    std::optional<std::string> saved;
    const std::optional<std::string> text = ReadWhole(file, why);
    if (text) {
        try {
            read(*text);
            saved = text;
        } catch (const RecordFileError&) {
            why = "это не файл поверки, он поврежден или записан более новой версией программы";
        }
    }
    if (!saved) {
        // The operator's own file stays where it is.
        prompts_.Message("Не удалось прочитать файл незавершенной поверки " + file.string() + " (" +
                             why + "). Поверка начнется заново.",
                         MessageIcon::Warning);
        Claim();
        return std::nullopt;
    }
    // The state is still returned without a place. WriteText calls Claim again at each save as
    // long as slot_ is 0, so a place that becomes free later is used.
    if (!Claim()) {
        return saved;  // the first save reports that nothing can be kept
    }
    // A file kept aside moves in whole: of two windows taking the same one back, one gets it.
    if (Inside(file, folder_ / kUnfinishedFolderName)) {
        // Claim chose a place without a file, so the rename replaces no saved verification. It
        // also takes the file out of the folder, which is what lets just one of two windows
        // succeed.
        if (std::rename(file.c_str(), path_.c_str()) == 0) {
            return saved;
        }
        // ENOENT means that the file vanished after it was read. After any other error the text
        // already in memory is written to the place instead, and the source stays.
        if (errno == ENOENT) {
            prompts_.Message("Поверка из файла " + file.string() +
                                 " уже продолжена в другом окне программы. Начнется новая "
                                 "поверка.",
                             MessageIcon::Warning);
            return std::nullopt;
        }
    }
    ReplaceFileContents(path_, *text, error);
    return saved;
}

bool ProgressFile::Save(const VerificationRecord& record, const SignalStateTable& states,
                        const StepResults& steps, const ProgressMarks& marks) {
    if (Write(record, states, steps, marks)) {
        return true;
    }
    TellSaveFailed();
    return false;
}

// Shows no message and only returns the outcome, so it can run on the lane, where Save with its
// prompt would be out of place.
bool ProgressFile::Write(const VerificationRecord& record, const SignalStateTable& states,
                         const StepResults& steps, const ProgressMarks& marks) {
    return WriteText(ProgressFileText(record, states, steps, marks));
}

bool ProgressFile::WriteText(std::string_view text) {
    std::error_code error;
    // A place is claimed as late as the first write if none is held yet. When Claim fails, path_
    // is not written at all.
    return (slot_ != 0 || Claim()) && ReplaceFileContents(path_, text, error);
}

std::optional<std::string> ProgressFile::SaveFailedText() {
    // The flag is set on the first call and never cleared here, so the operator is told once per
    // ProgressFile, however many saves fail after that.
    if (std::exchange(failureReported_, true)) {
        return std::nullopt;
    }
    return "Не удалось сохранить ход поверки в папке " + folder_.string() +
           ". Поверка продолжится, но при сбое введенные данные будут потеряны.";
}

void ProgressFile::TellSaveFailed() {
    if (const auto text = SaveFailedText()) {
        prompts_.Message(*text, MessageIcon::Warning);
    }
}

bool ProgressFile::Save(const VerificationRecord& record, const SignalStateTable& states,
                        const StepResults& steps, int page, const LocalTime& started) {
    return Save(record, states, steps, ProgressMarks{page, started});
}

bool ProgressFile::Exists() const {
    return slot_ != 0 && Present(path_);
}

// Deletes the state but keeps the lock and the place, so a later save would create the file again.
// ProgressKeeper::End therefore stops saving first.
void ProgressFile::Remove() {
    if (slot_ == 0) {
        return;
    }
    std::error_code error;
    fs::remove(path_, error);
}

std::optional<fs::path> ProgressFile::MoveToUnfinished(std::error_code& error) {
    if (slot_ == 0) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return std::nullopt;
    }
    return MoveAside(path_, "", error);
}

// Names the file after the present moment and never replaces an existing one. If the name is
// taken, " (2)" is added, then " (3)", up to " (999)"; after that it gives up with file_exists. On
// failure the file stays put and `error` tells why.
std::optional<fs::path> ProgressFile::MoveAside(const fs::path& file, const std::string& suffix,
                                                std::error_code& error) {
    const fs::path unfinished = folder_ / kUnfinishedFolderName;
    fs::create_directories(unfinished, error);
    if (error) {
        return std::nullopt;
    }
    const LocalTime now = clock_.Now();
    const std::string stem = FormatC("%04d-%02d-%02d %02d%02d%02d", now.year, now.month, now.day,
                                     now.hour, now.minute, now.second) +
                             suffix;
    for (int copy = 1; copy < 1000; ++copy) {
        const fs::path target =
            unfinished / (stem + (copy > 1 ? FormatC(" (%d)", copy) : std::string()) + ".json");
        if (RenameNoReplace(file, target)) {
            error.clear();
            return target;
        }
        // Only a name already taken is worth another number. Any other error would meet the next
        // name as well.
        if (errno != EEXIST && errno != ENOTEMPTY) {
            error.assign(errno, std::generic_category());
            return std::nullopt;
        }
    }
    error = std::make_error_code(std::errc::file_exists);
    return std::nullopt;
}

// `started` works both ways: it comes in as the present moment and goes out as the saved start if
// a verification is resumed. The finishing moment and the line are dropped here; StartOrCarryOn
// returns them too.
int ResumeOrStartAfresh(ProgressFile& file, VerificationRecord& record, SignalStateTable& states,
                        StepResults& steps, LocalTime& started) {
    const ProgressMarks marks = StartOrCarryOn(file, std::nullopt, record, states, steps, started);
    started = marks.started;
    return marks.page;
}

// With a `resume` path only that file is tried, and verifications left in other places are not
// offered. If nothing is resumed, record, states and steps remain untouched.
ProgressMarks StartOrCarryOn(ProgressFile& file, const std::optional<fs::path>& resume,
                             VerificationRecord& record, SignalStateTable& states,
                             StepResults& steps, const LocalTime& now) {
    const std::optional<VerificationInProgress> saved =
        resume ? file.TakeBack(*resume) : file.OfferToResume();
    if (!saved) {
        return {kIntroPage, now};
    }
    CarryOn(*saved, record, states, steps);
    return {ResumePage(*saved), saved->started, saved->finishing, saved->line};
}

// Keeps references, so the three objects must outlive the keeper and must already hold the resumed
// state. For a resumed finish the snapshot is taken here, because later changes are detected by
// comparing with it.
ProgressKeeper::ProgressKeeper(ProgressFile& file, const VerificationRecord& record,
                               const SignalStateTable& states, const StepResults& steps,
                               ProgressMarks marks)
    : file_(file), record_(record), states_(states), steps_(steps), marks_(std::move(marks)) {
    if (marks_.finishing) {
        finishingRecord_ = RecordText();
    }
}

ProgressKeeper::ProgressKeeper(ProgressFile& file, const VerificationRecord& record,
                               const SignalStateTable& states, const StepResults& steps,
                               LocalTime started)
    : ProgressKeeper(file, record, states, steps, ProgressMarks{kIntroPage, started}) {}

void ProgressKeeper::PageReached(int page) {
    marks_.page = page;
    Save();
}

void ProgressKeeper::Drain() {
    if (lane_) {
        lane_->Drain();
    }
}

void ProgressKeeper::Save() {
    if (ended_) {
        return;
    }
    // A record changed after Finish was pressed is another protocol, of its own moment.
    if (marks_.finishing && RecordText() != finishingRecord_) {
        marks_.finishing.reset();
    }
    Write();
}

// Without a lane the write happens in place and may prompt at once. With one, the first callback
// does the writing and the second only reports its result.
void ProgressKeeper::Write() {
    if (!lane_) {
        file_.Save(record_, states_, steps_, marks_);
        return;
    }
    // The copy is written while the operator goes on changing the record.
    struct Copy {
        VerificationRecord record;
        SignalStateTable states;
        StepResults steps;
        ProgressMarks marks;
    };
    // The copy is shared and constant, so copying the callback does not copy the record again. The
    // callbacks hold the ProgressFile but not this keeper, so the ProgressFile has to outlive all
    // work posted to the lane.
    auto copy = std::make_shared<const Copy>(Copy{record_, states_, steps_, marks_});
    ProgressFile& file = file_;
    lane_->Post(
        [&file, copy] { return file.Write(copy->record, copy->states, copy->steps, copy->marks); },
        [&file](bool written) {
            if (!written) {
                file.TellSaveFailed();
            }
        });
}

// Only noted here; it reaches the file with the next save.
void ProgressKeeper::ConnectedThrough(const LineInUse& line) {
    marks_.line = line;
}

// Gives a repeated finish of an unchanged record the same moment. Finished at 10:00 and tried
// again at 10:05, it keeps 10:00; if a value was changed in between, it gets 10:05. The moment is
// saved before it is returned, so it also outlasts a crash.
LocalTime ProgressKeeper::FinishingMoment(const LocalTime& now) {
    if (marks_.finishing && RecordText() == finishingRecord_) {
        return *marks_.finishing;
    }
    marks_.finishing = now;
    finishingRecord_ = RecordText();
    if (ended_) {
        return now;
    }
    if (!lane_) {
        file_.Save(record_, states_, steps_, marks_);
        return now;
    }
    // Finish's work runs on the lane after every save handed to it (or waits for them here), and
    // has no operator to tell: the window's thread tells.
    lane_->Drain();
    momentUnsaved_ = !file_.Write(record_, states_, steps_, marks_);
    return now;
}

std::optional<std::string> ProgressKeeper::SaveFailedText() {
    // Reading the flag also clears it, so one failed write is passed on once. ProgressFile may
    // still return nothing if a failure was reported earlier.
    if (!std::exchange(momentUnsaved_, false)) {
        return std::nullopt;
    }
    return file_.SaveFailedText();
}

void ProgressKeeper::End() {
    // The order matters: first no new saves, then the queued ones finish, and only then is the
    // file removed. A write still waiting on the lane would otherwise bring it back.
    ended_ = true;
    Drain();
    file_.Remove();
}

std::string ProgressKeeper::LeaveForNextStart() {
    ended_ = true;
    Drain();
    // Asked only after the drain, as a queued save may be the one that creates the file.
    if (!file_.Exists()) {
        return "Введенные данные поверки не удалось сохранить в папке " +
               file_.Path().parent_path().string() + ".";
    }
    return "Введенные данные поверки сохранены в файле\n" + file_.Path().string() +
           "\nПоверка будет предложена для продолжения при следующем запуске программы.";
}

void ProgressKeeper::CloseUnfinished() {
    if (ended_) {
        return;
    }
    // Every save handed away lands first; the last one is written here, in place.
    Drain();
    // No file means that no save has succeeded, so there is nothing to put aside and the window
    // closes without a message.
    const bool entered = file_.Exists();
    if (entered) {
        // The same rule as in Save: a finishing moment does not outlive a change to the record.
        if (marks_.finishing && RecordText() != finishingRecord_) {
            marks_.finishing.reset();
        }
        file_.Save(record_, states_, steps_, marks_);
    }
    ended_ = true;
    if (!entered) {
        return;
    }
    std::error_code error;
    // If the move fails, the file stays in its place, where OfferToResume will find it at the next
    // start; the second message says so.
    if (const auto moved = file_.MoveToUnfinished(error)) {
        file_.Prompts().Message(
            KeptAsideText("Поверка не завершена. Введенные данные сохранены в файле\n", *moved),
            MessageIcon::Information);
        return;
    }
    file_.Prompts().Message(
        "Поверка не завершена. Перенести ее в папку " +
            (file_.Path().parent_path() / kUnfinishedFolderName).string() +
            " не удалось: " + FileErrorText(error) + ".\nВведенные данные остаются в файле\n" +
            file_.Path().string() +
            "\nПоверка будет предложена для продолжения при следующем запуске программы.",
        MessageIcon::Warning);
}

// Passes an empty start time, so two texts differ only when the record, the steps or the states
// do.
std::string ProgressKeeper::RecordText() const {
    return RecordFileText(record_, steps_, states_, LocalTime{});
}

}  // namespace tesmar
