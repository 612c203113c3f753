#include "tesmar/print/protocol_pdf.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace tesmar {
namespace {

// DejaVu holds every Cyrillic letter and symbol of the protocol; the serif face is the nearest to
// what a browser shows the protocol in, and the condensed one keeps every word of the twelve-column
// tables whole on A4, as a browser's print shrinks them to fit.
constexpr const char* kFontFamily = "DejaVu Serif Condensed";
constexpr int kFontPoints = 8;
constexpr int kFooterPoints = 7;
const QMarginsF kMarginsMm(20, 15, 10, 15);  // the left one leaves room to file the sheets

QString PageFooter(int page, int pages) {
    return QStringLiteral("Страница %1 из %2").arg(page).arg(pages);
}

// Some of the protocol's tables give their columns more than 100 % together (102 % in the
// twelve-column ones); a browser shrinks them all alike, while Qt squeezes whatever column comes
// last. Scaled to 100 % together, they keep their proportions.
void FitColumnsToWidth(QTextTableFormat& format) {
    QList<QTextLength> widths = format.columnWidthConstraints();
    qreal percent = 0;
    for (const QTextLength& width : widths) {
        if (width.type() == QTextLength::PercentageLength) {
            percent += width.rawValue();
        }
    }
    if (percent <= 100) {
        return;
    }
    for (QTextLength& width : widths) {
        if (width.type() == QTextLength::PercentageLength) {
            width = QTextLength(QTextLength::PercentageLength, width.rawValue() * 100 / percent);
        }
    }
    format.setColumnWidthConstraints(widths);
}

// The heading of a ruled table: its first row and the rows its cells span down into. Qt keeps
// a table's heading rows with its first row of values, moving the table to the next page
// rather than cutting through them, and repeats them at the top of each page the table runs on.
void MarkHeading(const QTextTable& table, QTextTableFormat& format) {
    if (format.border() <= 0) {
        return;
    }
    int headingRows = 1;
    for (int column = 0; column < table.columns(); ++column) {
        headingRows = std::max(headingRows, table.cellAt(0, column).rowSpan());
    }
    if (headingRows < table.rows()) {
        format.setHeaderRowCount(headingRows);
    }
}

// Qt draws every line of a paragraph that reaches onto a page, so a paragraph cut by a page break
// would leave its lines, clipped out of sight yet still in the text, on both pages. Such a
// paragraph starts the next page instead.
void KeepParagraphsWhole(QTextDocument& document) {
    const qreal height = document.pageSize().height();
    QTextBlockFormat nextPage;
    nextPage.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (QTextCursor(block).currentTable() != nullptr) {
            continue;
        }
        const QRectF lines = document.documentLayout()->blockBoundingRect(block);
        if (lines.height() < height &&
            std::floor(lines.top() / height) != std::floor(lines.bottom() / height)) {
            QTextCursor(block).mergeBlockFormat(nextPage);
        }
    }
}

void PrepareTables(QTextFrame& frame) {
    for (QTextFrame* child : frame.childFrames()) {
        PrepareTables(*child);
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QTextTableFormat format = table->format();
            FitColumnsToWidth(format);
            MarkHeading(*table, format);
            table->setFormat(format);
        }
    }
}

}  // namespace

std::string ProtocolPdf(std::string_view html) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, kMarginsMm,
                                     QPageLayout::Millimeter));
    writer.setCreator(QStringLiteral("Tesmar"));

    QTextDocument document;
    document.documentLayout()->setPaintDevice(&writer);
    document.setDefaultFont(QFont(QString::fromLatin1(kFontFamily), kFontPoints));
    // Words stay whole, as in a browser: a narrow column widens to its longest word.
    QTextOption wrapping = document.defaultTextOption();
    wrapping.setWrapMode(QTextOption::WordWrap);
    document.setDefaultTextOption(wrapping);
    document.setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
    PrepareTables(*document.rootFrame());
    writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));

    QFont footerFont(QString::fromLatin1(kFontFamily), kFooterPoints);
    const QRectF body = writer.pageLayout().paintRectPixels(writer.resolution());
    const qreal footerHeight = QFontMetricsF(footerFont, &writer).height() * 2;
    const QSizeF page(body.width(), body.height() - footerHeight);
    document.setPageSize(page);
    KeepParagraphsWhole(document);
    const int pages = document.pageCount();

    QPainter painter(&writer);
    for (int index = 0; index < pages; ++index) {
        if (index > 0) {
            writer.newPage();
        }
        const QRectF sheet(0, index * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -sheet.top());
        painter.setClipRect(sheet);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = sheet;
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footerFont);
        painter.drawText(QRectF(0, page.height(), page.width(), footerHeight),
                         Qt::AlignHCenter | Qt::AlignBottom, PageFooter(index + 1, pages));
    }
    painter.end();
    return bytes.toStdString();
}

}  // namespace tesmar
