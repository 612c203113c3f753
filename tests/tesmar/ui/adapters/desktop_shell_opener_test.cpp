/*
 * Checks that the opener turns relative and absolute paths into absolute file URLs, by routing
 * such URLs to a recording object instead of the desktop.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QObject>
#include <QUrl>

#include "tesmar/desktop/desktop_shell_opener.h"

namespace tesmar {
namespace {

// Stands in for the desktop's handler of file URLs.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened.append(url); }
};

TEST(DesktopShellOpenerTest, OpensTheFileByItsAbsoluteLocalUrl) {
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Open");

    DesktopShellOpener shell;
    EXPECT_TRUE(shell.Open("/tmp/Protocol/Протокол 1405.htm"));
    EXPECT_TRUE(shell.Open("Protocol/tmp.htm"));

    // Must come before the assertions: a failed ASSERT returns at once and would leave the handler
    // registered for a recorder that no longer exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(recorder.opened[0].toLocalFile(), QStringLiteral("/tmp/Protocol/Протокол 1405.htm"));
    EXPECT_EQ(recorder.opened[1].toLocalFile(),
              QDir::current().absoluteFilePath(QStringLiteral("Protocol/tmp.htm")));
}

}  // namespace
}  // namespace tesmar

#include "desktop_shell_opener_test.moc"
