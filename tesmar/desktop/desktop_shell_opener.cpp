#include "tesmar/desktop/desktop_shell_opener.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace tesmar {

bool DesktopShellOpener::Open(const std::filesystem::path& file) {
    // The path's bytes are the file system's encoding, which Qt decodes the same way; a relative
    // path (the protocol folder under the working folder) becomes absolute for the URL.
    const QString local = QFile::decodeName(QByteArray::fromStdString(file.native()));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(local).absoluteFilePath()));
}

}  // namespace tesmar
