#include "tesmar/protocol/protocol_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "tesmar/protocol/c_format.h"

namespace tesmar {
namespace {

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

std::string FinalProtocolFileName(int serialNumber, const LocalTime& time) {
    return FormatC("Поверка ВМ7.14 Зав№%d от %02d_%02d_%4d %02d%02d.htm", serialNumber, time.day,
                   time.month, time.year, time.hour, time.minute);
}

bool ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::path partial = file;
    partial.replace_filename("." + file.filename().string() + ".partial");
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(partial.c_str(), file.c_str()) == 0) {
        SyncFolderOf(file);
        return true;
    }
    ::unlink(partial.c_str());
    return false;
}

}  // namespace tesmar
