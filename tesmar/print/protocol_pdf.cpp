#include "tesmar/print/protocol_pdf.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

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
constexpr int kMostCutRows = 100;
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

// The document's strip of pages. Qt keeps the document's margin free of text at the top and the
// foot of every page.
struct Pages {
    qreal height;
    qreal margin;

    int At(qreal y) const { return static_cast<int>(std::floor(y / height)); }

    // True when text from `top` to `bottom` runs over the foot of the page it starts on, and
    // would fit on a page of its own below `above` (repeated heading rows, say).
    bool Cut(qreal top, qreal bottom, qreal above = 0) const {
        return bottom - top + above <= height - 2 * margin &&
               bottom > (At(top) + 1) * height - margin;
    }
};

Pages PagesOf(const QTextDocument& document) {
    const qreal pixel = document.documentLayout()->paintDevice()->logicalDpiY() / 96.0;
    return {document.pageSize().height(), document.documentMargin() * pixel};
}

QTextTable* TableOf(const QTextBlock& block) {
    return QTextCursor(block).currentTable();
}

bool Blank(const QTextBlock& block) {
    return block.text().trimmed().isEmpty();  // a spacer holds a no-break space
}

// The next block after `block` that is not blank, or an invalid block.
QTextBlock NextWithText(QTextBlock block) {
    for (block = block.next(); block.isValid() && Blank(block); block = block.next()) {
    }
    return block;
}

bool Ruled(const QTextTable& table) {
    return table.format().border() > 0;
}

// An unruled table that leads straight into a ruled one is its caption ("Таблица N", the unit);
// any other unruled table is a conclusion line.
bool IsCaption(const QTextTable& table, const QTextDocument& document) {
    const QTextBlock after = NextWithText(document.findBlock(table.lastPosition()));
    const QTextTable* next = after.isValid() ? TableOf(after) : nullptr;
    return next != nullptr && next != &table && Ruled(*next);
}

// Rows of a table that a page break must not come between: a row and those its cells span into.
struct RowGroup {
    int first;
    int last;
};

std::vector<RowGroup> RowGroups(const QTextTable& table) {
    std::vector<RowGroup> groups;
    for (int first = 0; first < table.rows();) {
        int last = first;
        for (int row = first; row <= last; ++row) {
            for (int column = 0; column < table.columns(); ++column) {
                const QTextTableCell cell = table.cellAt(row, column);
                last = std::max(last, cell.row() + cell.rowSpan() - 1);
            }
        }
        groups.push_back({first, last});
        first = last + 1;
    }
    return groups;
}

RowGroup GroupOfRow(const QTextTable& table, int row) {
    for (const RowGroup& group : RowGroups(table)) {
        if (group.last >= row) {
            return group;
        }
    }
    return {row, row};
}

// Where the text of some rows begins and ends on the document's strip of pages.
struct Extent {
    qreal top;
    qreal bottom;
};

Extent RowsExtent(QAbstractTextDocumentLayout& layout, const QTextTable& table,
                  const RowGroup& rows) {
    Extent extent{std::numeric_limits<qreal>::max(), std::numeric_limits<qreal>::lowest()};
    for (int row = rows.first; row <= rows.last; ++row) {
        for (int column = 0; column < table.columns(); ++column) {
            const QTextTableCell cell = table.cellAt(row, column);
            if (cell.row() != row || cell.column() != column) {
                continue;  // a spanning cell is taken where it starts
            }
            extent.top = std::min(
                extent.top, layout.blockBoundingRect(cell.firstCursorPosition().block()).top());
            extent.bottom =
                std::max(extent.bottom,
                         layout.blockBoundingRect(cell.lastCursorPosition().block()).bottom());
        }
    }
    return extent;
}

// A paragraph's extent; in a table, that of its row and the rows tied to it.
Extent BlockExtent(QAbstractTextDocumentLayout& layout, const QTextBlock& block) {
    if (const QTextTable* table = TableOf(block)) {
        return RowsExtent(layout, *table,
                          GroupOfRow(*table, table->cellAt(block.position()).row()));
    }
    const QRectF lines = layout.blockBoundingRect(block);
    return {lines.top(), lines.bottom()};
}

// What a heading (or the line before a caption or a conclusion) leads into and is kept on one page
// with: the first paragraph with text after it, a conclusion line, or the first row of values of a
// ruled table (Qt keeps a table's heading rows with that row). A caption on the way leads into its
// table.
QTextBlock LeadsInto(const QTextBlock& leadIn, const QTextDocument& document) {
    for (QTextBlock block = leadIn.next(); block.isValid(); block = block.next()) {
        const QTextTable* table = TableOf(block);
        if (table == nullptr) {
            if (!Blank(block)) {
                return block;
            }
        } else if (Ruled(*table)) {
            if (table->cellAt(block.position()).row() >= table->format().headerRowCount()) {
                return block;
            }
        } else if (!IsCaption(*table, document)) {
            return block;
        }
    }
    return {};
}

// Paragraphs (outside tables) that a page break must not come between: [first, last].
struct KeptTogether {
    QTextBlock first;
    QTextBlock last;
};

// Every paragraph is kept whole; a heading is kept with what it leads into, and so is the blank
// line Qt keeps before a caption or a conclusion line (Qt would cut a conclusion's two cells
// apart, each on its own page); the closing lines after the last table or heading (the date,
// "Проверку произвел", the signature line) are kept together. Overlapping spans are one span.
std::vector<KeptTogether> SpansKeptTogether(const QTextDocument& document) {
    std::vector<KeptTogether> spans;
    QTextBlock closing;  // the first paragraph with text after the last table or heading
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (TableOf(block) != nullptr) {
            closing = {};
            continue;
        }
        QTextBlock last = block;
        const QTextBlock next = block.next();
        const QTextTable* nextTable = next.isValid() ? TableOf(next) : nullptr;
        const bool heading = block.blockFormat().headingLevel() > 0;
        if (heading || (nextTable != nullptr && !Ruled(*nextTable))) {
            if (const QTextBlock into = LeadsInto(block, document); into.isValid()) {
                last = into;
            }
            closing = {};
        } else if (!closing.isValid() && !Blank(block)) {
            closing = block;
        }
        if (!spans.empty() && block.position() <= spans.back().last.position()) {
            if (last.position() > spans.back().last.position()) {
                spans.back().last = last;
            }
        } else {
            spans.push_back({block, last});
        }
    }
    if (closing.isValid()) {
        while (spans.size() > 1 && spans.back().first.position() > closing.position()) {
            spans.pop_back();
        }
        if (spans.back().first.position() < closing.position() &&
            spans.back().last.position() < closing.position()) {
            spans.push_back({closing, closing});
        }
        spans.back().last = document.lastBlock();
    }
    return spans;
}

// Qt draws every line of a paragraph that reaches onto a page, so a paragraph cut by a page break
// would leave its lines, clipped out of sight yet still in the text, on both pages; a heading at
// the foot of a page would stand apart from its table, and the signature line could end up on a
// page of its own without the date. Each span kept together that a page break would cut starts
// the next page instead, unless it is taller than a page; they are taken in document order, so
// each is judged where the ones before left it.
void KeepSpansTogether(QTextDocument& document) {
    const Pages pages = PagesOf(document);
    QAbstractTextDocumentLayout& layout = *document.documentLayout();
    QTextBlockFormat nextPage;
    nextPage.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    for (const KeptTogether& span : SpansKeptTogether(document)) {
        const QRectF first = layout.blockBoundingRect(span.first);
        const qreal bottom = std::max(first.bottom(), BlockExtent(layout, span.last).bottom);
        if (!pages.Cut(first.top(), bottom)) {
            continue;
        }
        QTextCursor(span.first).mergeBlockFormat(nextPage);
        // Qt lays out again only the paragraph whose format changed and shifts the rest, which
        // leaves some paragraphs after it without lines (drawn as nothing at all, the text lost):
        // everything from there on is laid out again.
        const int from = span.first.position();
        document.markContentsDirty(from, document.characterCount() - from);
    }
}

// A row of a ruled table that a page break cuts: Qt breaks its cells line by line and carries on
// after the repeated heading rows, so the row would be read in pieces.
struct CutRow {
    int table;  // among all tables, in document order
    int row;
    int headingRows;
};

std::optional<CutRow> FirstCutRow(const QTextDocument& document) {
    const Pages pages = PagesOf(document);
    QAbstractTextDocumentLayout& layout = *document.documentLayout();
    int index = -1;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextTable* table = TableOf(block);
        if (table == nullptr || block.position() != table->firstPosition()) {
            continue;
        }
        ++index;
        if (!Ruled(*table)) {
            continue;
        }
        const int heading = table->format().headerRowCount();
        const qreal headingHeight = heading > 0
                                        ? RowsExtent(layout, *table, {0, heading - 1}).bottom -
                                              RowsExtent(layout, *table, {0, heading - 1}).top
                                        : 0;
        for (const RowGroup& rows : RowGroups(*table)) {
            // The heading rows and the first row after them go with what leads into the table.
            if (rows.first <= heading) {
                continue;
            }
            const Extent extent = RowsExtent(layout, *table, rows);
            if (pages.Cut(extent.top, extent.bottom, headingHeight)) {
                return CutRow{index, rows.first, heading};
            }
        }
    }
    return std::nullopt;
}

// Where each table of the HTML opens and where each of its rows starts. The protocol nests no
// tables, and Qt makes one table of each, in the same order.
struct HtmlTable {
    qsizetype open;
    qsizetype openEnd;
    std::vector<qsizetype> rows;
};

std::vector<HtmlTable> HtmlTables(const QString& html) {
    std::vector<HtmlTable> tables;
    for (qsizetype at = html.indexOf(QLatin1String("<table"), 0, Qt::CaseInsensitive); at >= 0;
         at = html.indexOf(QLatin1String("<table"), at + 1, Qt::CaseInsensitive)) {
        HtmlTable table{at, html.indexOf(QLatin1Char('>'), at) + 1, {}};
        const qsizetype close = html.indexOf(QLatin1String("</table"), at, Qt::CaseInsensitive);
        for (qsizetype row = html.indexOf(QLatin1String("<tr"), table.openEnd, Qt::CaseInsensitive);
             row >= 0 && (close < 0 || row < close);
             row = html.indexOf(QLatin1String("<tr"), row + 1, Qt::CaseInsensitive)) {
            table.rows.push_back(row);
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

// The HTML with the table ended before the cut row; the rest goes on in a table of its own that
// starts the next page with the heading rows again, as Qt repeats them on a page a table runs
// on. Empty when the HTML does not hold that row.
QString CutBefore(const QString& html, const CutRow& cut) {
    const std::vector<HtmlTable> tables = HtmlTables(html);
    if (cut.table >= static_cast<int>(tables.size())) {
        return {};
    }
    const HtmlTable& table = tables[static_cast<std::size_t>(cut.table)];
    if (cut.row >= static_cast<int>(table.rows.size()) || cut.headingRows >= cut.row) {
        return {};
    }
    const qsizetype at = table.rows[static_cast<std::size_t>(cut.row)];
    const qsizetype headingEnd = table.rows[static_cast<std::size_t>(cut.headingRows)];
    return html.left(at) + QLatin1String("</table>") +
           html.mid(table.open, table.openEnd - 1 - table.open) +
           QLatin1String(" style=\"page-break-before: always\">") +
           html.mid(table.rows.front(), headingEnd - table.rows.front()) + html.mid(at);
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

// The protocol laid out for the writer on pages of the given size, spans kept together.
std::unique_ptr<QTextDocument> LaidOut(const QString& html, QPdfWriter& writer,
                                       const QSizeF& page) {
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(&writer);
    document->setDefaultFont(QFont(QString::fromLatin1(kFontFamily), kFontPoints));
    // Words stay whole, as in a browser: a narrow column widens to its longest word.
    QTextOption wrapping = document->defaultTextOption();
    wrapping.setWrapMode(QTextOption::WordWrap);
    document->setDefaultTextOption(wrapping);
    document->setHtml(html);
    PrepareTables(*document->rootFrame());
    document->setPageSize(page);
    KeepSpansTogether(*document);
    return document;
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

    QFont footerFont(QString::fromLatin1(kFontFamily), kFooterPoints);
    const QRectF body = writer.pageLayout().paintRectPixels(writer.resolution());
    const qreal footerHeight = QFontMetricsF(footerFont, &writer).height() * 2;
    const QSizeF page(body.width(), body.height() - footerHeight);

    QString text = QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size()));
    std::unique_ptr<QTextDocument> document = LaidOut(text, writer, page);
    // Each cut row starts a page, so the cuts come to an end; the bound only guards against a
    // layout that never settles.
    for (int cuts = 0; cuts < kMostCutRows; ++cuts) {
        const std::optional<CutRow> cut = FirstCutRow(*document);
        QString next = cut ? CutBefore(text, *cut) : QString();
        if (next.isEmpty()) {
            break;
        }
        text = std::move(next);
        document = LaidOut(text, writer, page);
    }
    writer.setTitle(document->metaInformation(QTextDocument::DocumentTitle));
    const int pages = document->pageCount();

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
        document->documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footerFont);
        painter.drawText(QRectF(0, page.height(), page.width(), footerHeight),
                         Qt::AlignHCenter | Qt::AlignBottom, PageFooter(index + 1, pages));
    }
    painter.end();
    return bytes.toStdString();
}

}  // namespace tesmar
