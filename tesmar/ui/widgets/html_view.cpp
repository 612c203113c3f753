/*
 * Shows HTML in a text browser with all its text brought to one small size. LoadDescription reads
 * a signal's document and passes it to ShowDocument, which parses it and then has MakeSmall
 * rewrite the character formats.
 */
#include "tesmar/ui/widgets/html_view.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "tesmar/measure/signal_programme.h"

namespace tesmar {

namespace {

// HTML font size 2 is one step below the normal size 3.
constexpr int kSmallFontSteps = -1;

// Every text of the document at font size 2, whatever size its markup asked for.
void MakeSmall(QTextDocument& document) {
    QTextCursor cursor(&document);
    // One edit block groups the format changes, so the document is not laid out again after each
    // fragment.
    cursor.beginEditBlock();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            // Explicit sizes go, leaving the relative step as the only size in the format.
            format.clearProperty(QTextFormat::FontPointSize);
            format.clearProperty(QTextFormat::FontPixelSize);
            format.setProperty(QTextFormat::FontSizeAdjustment, kSmallFontSteps);
            // The first call drops the old selection; the second selects the fragment, so one at
            // 10 of length 5 covers 10 to 15.
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    cursor.endEditBlock();
}

}  // namespace

CHtmlCtrl::CHtmlCtrl(QWidget* parent) : QTextBrowser(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
}

void CHtmlCtrl::LoadDescription(int signal) {
    if (signal < 0 || signal >= kSignalCount) {
        clear();
        return;
    }
    QFile file(QString::fromStdString(DescriptionResource(signal)));
    // A description that cannot be opened shows as an empty document, not the previous signal's.
    ShowDocument(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
}

void CHtmlCtrl::ShowDocument(const QString& html) {
    setHtml(html);
    // Must follow setHtml, which replaces the content and its formats.
    MakeSmall(*document());
}

}  // namespace tesmar
