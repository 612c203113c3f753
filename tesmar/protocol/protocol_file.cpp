/*
 * Names the protocol files and replaces file contents without exposing a half-written file. A
 * replacement goes through a new partial file beside the target, is flushed and closed, and is
 * then renamed over it; only after that is the folder flushed. Failures travel as errno values,
 * which FileErrorText turns into text for the operator.
 */
#include "tesmar/protocol/protocol_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "tesmar/protocol/c_format.h"

namespace tesmar {
namespace {

// A write may accept only part of the bytes: if 4 of 10 are taken, the loop goes on with the
// remaining 6. An interrupted call is repeated, and any other error returns with errno intact for
// the caller.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The rename itself reaches the disk only with the folder's entry; without it a power cut can
// bring back the old file. The new content is in place either way, so this is not a failure.
void SyncFolderOf(const std::filesystem::path& file) {
    // A bare file name has an empty parent path, which cannot be opened, so the current folder
    // stands in.
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

std::filesystem::path ProtocolFolder(const std::filesystem::path& base) {
    return base / "Protocol";
}

std::string InterimProtocolFileName() {
    return "tmp.htm";
}

// The time stops at the minute, 9:07 giving 0907, so a second final protocol for the same serial
// number within that minute gets the same name and replaces the first.
std::string FinalProtocolFileName(int serialNumber, const LocalTime& time) {
    return FormatC("Поверка ВМ7.14 Зав№%d от %02d_%02d_%4d %02d%02d.htm", serialNumber, time.day,
                   time.month, time.year, time.hour, time.minute);
}

bool ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes,
                         std::error_code& error) {
    // Shared by all calls in the process and atomic, so concurrent threads draw different numbers.
    static std::atomic<unsigned> writes{0};
    std::filesystem::path partial;
    int fd = -1;
    // A name no other write uses: this process's id and count, and O_EXCL for a stale file of a
    // process long gone that had the same id.
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        partial = file;
        // Only the name changes, not the folder: a rename cannot cross file systems.
        partial.replace_filename(FormatC(".%s.%ld-%u.partial", file.filename().c_str(),
                                         static_cast<long>(::getpid()), writes++));
        fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a taken name is worth another try with the next number; other errors would repeat.
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        error.assign(errno, std::generic_category());
        return false;
    }
    bool done = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved at once because close may overwrite errno. A close failure counts only when nothing
    // failed earlier, so the first cause is the one reported.
    int failure = done ? 0 : errno;
    if (::close(fd) != 0 && done) {
        done = false;
        failure = errno;
    }
    if (done && std::rename(partial.c_str(), file.c_str()) == 0) {
        SyncFolderOf(file);
        error.clear();
        return true;
    }
    // Still true here means that the rename failed; its errno is taken before unlink can change
    // it.
    if (done) {
        failure = errno;
    }
    ::unlink(partial.c_str());
    error.assign(failure, std::generic_category());
    return false;
}

bool ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code ignored;
    return ReplaceFileContents(file, bytes, ignored);
}

// Compares names only, not folders. The length test demands something between the two dots: for
// tmp.htm, ".tmp.htm.812-3.partial" matches but ".tmp.htm.partial" does not.
bool IsPartialFileOf(const std::filesystem::path& file, const std::filesystem::path& name) {
    const std::string text = name.filename().string();
    const std::string start = "." + file.filename().string() + ".";
    return text.starts_with(start) && text.ends_with(".partial") &&
           text.size() > start.size() + std::string_view(".partial").size();
}

// Only the number is examined, not the category, so the error should hold an errno value.
std::string FileErrorText(const std::error_code& error) {
    const char* reason = "системная ошибка";
    switch (error.value()) {
        case ENOSPC:
            reason = "нет места на диске";
            break;
        case EDQUOT:
            reason = "превышена дисковая квота";
            break;
        case EACCES:
        case EPERM:
            reason = "нет доступа";
            break;
        case EROFS:
            reason = "диск доступен только для чтения";
            break;
        case ENOENT:
            reason = "файл или папка не найдены";
            break;
        case ENOTDIR:
            reason = "на месте папки находится файл";
            break;
        case EISDIR:
            reason = "на месте файла находится папка";
            break;
        case EIO:
            reason = "ошибка ввода-вывода";
            break;
        case ENAMETOOLONG:
            reason = "слишком длинное имя файла";
            break;
        case EFBIG:
            reason = "слишком большой файл";
            break;
        case EEXIST:
            reason = "файл уже существует";
            break;
        default:
            break;
    }
    return std::string(reason) + " (errno " + std::to_string(error.value()) + ")";
}

}  // namespace tesmar
