/*
 * Measures a Qt window as it is laid out and describes in words where its contents do not fit: cut
 * text, squeezed layouts, controls that touch, drop-downs that open badly. LayoutProblems does
 * most of this: it paints the window once, collects the visible widgets, sends them through
 * TextProblem, which picks a check by widget type, and then compares the controls in pairs.
 * BrokenPhrases, OffScreen and BrokenWords are separate checks of wrapped labels, the window's
 * place on the screen and a laid-out document. An empty string or list means that nothing was
 * found. UseDejaVuFonts changes the font of the whole application, so it has to run before the
 * measuring, which depends on font metrics throughout.
 */
#include "tests/support/widget_fit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <cmath>

namespace bench::testing {
namespace {

// Controls closer than this look as if they touched.
constexpr int kMinGap = 2;
// A list this short is expected to show all its rows without scrolling.
constexpr int kShortList = 20;
// BrokenPhrases reads it as a plain space, so a phrase given with plain spaces is found in a label
// that holds its words together.
constexpr QChar kNoBreakSpace(0x00A0);

// Builds the name a problem is reported under from the class, the object name and the text, for
// example: QLabel title "Serial number". A widget of another type, or one without text, goes
// without the quoted part.
QString Describe(const QWidget* widget) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        text = label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text = button->text();
    } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        text = group->title();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        text = edit->text();
    }
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) {
        name += " " + widget->objectName();
    }
    if (!text.isEmpty()) {
        // simplified() turns line breaks and runs of spaces into single spaces, so the message
        // stays on one line; 40 characters are enough to recognise the widget.
        name += " \"" + text.simplified().left(40) + "\"";
    }
    return name;
}

QString Size(QSize size) {
    return QString("%1 x %2").arg(size.width()).arg(size.height());
}

// Widgets that draw their own insides (the edit field of a combo box, a list's viewport).
bool IsInsideCompoundWidget(const QWidget* widget, const QWidget* window) {
    // The walk stops below the window, so a window that is itself a scroll area does not make its
    // own children count as insides. Whatever sits in a scroll area further down does count,
    // because QScrollArea is a QAbstractScrollArea too, and is then left out of the checks.
    for (const QWidget* parent = widget->parentWidget(); parent && parent != window;
         parent = parent->parentWidget()) {
        if (qobject_cast<const QComboBox*>(parent) ||
            qobject_cast<const QAbstractScrollArea*>(parent) ||
            qobject_cast<const QAbstractSpinBox*>(parent) ||
            qobject_cast<const QLineEdit*>(parent)) {
            return true;
        }
    }
    return false;
}

// What the operator reads or works, and the frames around them: these must neither touch nor
// cover one another.
bool IsControl(const QWidget* widget) {
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QGroupBox*>(widget) ||
           qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractScrollArea*>(widget) ||
           qobject_cast<const QProgressBar*>(widget);
}

// isVisibleTo asks whether a widget would show if the window did, so this also works before the
// window is on screen, and pages hidden behind another tab are left out. Child dialogs and popups
// are windows of their own and are not laid out in this one.
QList<QWidget*> VisibleWidgets(QWidget* window) {
    QList<QWidget*> widgets;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isVisibleTo(window) && !widget->isWindow() &&
            !IsInsideCompoundWidget(widget, window)) {
            widgets << widget;
        }
    }
    return widgets;
}

// Widgets with different parents have positions in different coordinates; mapped to the window
// they can be compared with one another.
QRect InWindow(const QWidget* widget, const QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The widest line of a word-wrapped text laid out at `width`: wider than `width` when one word
// alone does not fit.
qreal WidestWrappedLine(const QString& text, const QFont& font, int width) {
    qreal widest = 0;
    // A QTextLayout lays out a single paragraph and does not start a new line at '\n', so each
    // paragraph gets a layout of its own.
    for (const QString& paragraph : text.split('\n')) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the line is measured: it decides how many words the
            // line takes. WordWrap does not split a word, so a long one keeps its full natural
            // width.
            line.setLineWidth(width);
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
    }
    return widest;
}

// Compares the size the text needs with the room inside the frame and margin. A label that is
// empty or shows a picture has no text to cut.
QString LabelProblem(const QLabel* label) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) {
        return {};
    }
    // contentsRect() leaves out the frame but not the label's own margin, which is taken off here
    // on each side: with a margin of 4, contents of 100 x 20 leave 92 x 12 for text.
    const int margin = label->margin();
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const int flags = static_cast<int>(label->alignment()) | Qt::TextExpandTabs |
                      (label->wordWrap() ? Qt::TextWordWrap : 0);
    // A label with a buddy shows its access key underlined, not the '&' before it.
    QString text = label->text();
    if (label->buddy() != nullptr) {
        // A doubled "&&" stands for a real ampersand, so it is parked on a private-use character
        // while the single ones are removed. "Save && &Exit" is thus measured as "Save & Exit".
        text.replace("&&", QString(QChar(0xE000)));
        text.remove('&');
        text.replace(QChar(0xE000), '&');
    }
    // The rectangle limits only the width; its height of 1 << 20 is far more than a label needs,
    // so the result shows how tall the text really becomes.
    QSize needed =
        label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, text).size();
    if (label->wordWrap()) {
        // For wrapped text the width comes from the widest laid-out line, rounded up. In a room 80
        // wide, a single word of 95.3 pixels gives 96 and is reported, though the label may wrap.
        needed.setWidth(
            static_cast<int>(std::ceil(WidestWrappedLine(text, label->font(), room.width()))));
    }
    if (needed.width() > room.width() || needed.height() > room.height()) {
        return QString("text needs %1, has %2").arg(Size(needed), Size(room.size()));
    }
    return {};
}

QString ButtonProblem(const QAbstractButton* button) {
    if (button->text().isEmpty()) {
        return {};
    }
    QSize needed;
    if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
        // The size hint of a check box or radio button includes the indicator and the space before
        // the text, which the text width alone would miss.
        needed = button->sizeHint();
    } else {
        // A push button's size hint has a minimum width of its own; only the text counts here.
        const QStyle* style = button->style();
        // Margin and frame occur on both sides, hence the doubling: with a margin of 6 and a frame
        // of 2, a text 60 wide needs 60 + 16 = 76. The height is compared with the bare font
        // height.
        const int frame = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                               style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
        QString text = button->text();
        text.remove('&');
        needed = QSize(button->fontMetrics().horizontalAdvance(text) + frame,
                       button->fontMetrics().height());
    }
    if (needed.width() > button->width() || needed.height() > button->height()) {
        return QString("text needs %1, has %2").arg(Size(needed), Size(button->size()));
    }
    return {};
}

// A text that is wider than the field scrolls and shows only in part. With a frame width of 2, a
// text of 100 pixels needs 100 + 4 + 4 = 108, so a field of 104 is reported.
QString LineEditProblem(const QLineEdit* edit) {
    if (edit->text().isEmpty()) {
        return {};
    }
    const int frame = 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    // QLineEdit keeps two pixels on either side of its text.
    const int needed = edit->fontMetrics().horizontalAdvance(edit->text()) + frame + 4;
    if (needed > edit->width()) {
        return QString("text needs %1 px, has %2").arg(needed).arg(edit->width());
    }
    return {};
}

// Combo boxes and group boxes: their minimum size holds the longest item and the title.
QString MinimumSizeProblem(const QWidget* widget) {
    const QSize minimum = widget->minimumSizeHint();
    if (minimum.width() > widget->width() || minimum.height() > widget->height()) {
        return QString("needs %1, has %2").arg(Size(minimum), Size(widget->size()));
    }
    return {};
}

// A paint device that keeps the texts drawn on it and where they run, so a check sees what the
// operator reads rather than what a widget was asked to show.
class TextRecorder final : public QPaintDevice {
public:
    // One piece of text as the painter drew it, with its horizontal extent in device pixels.
    struct Drawn {
        QString text;
        qreal left;
        qreal right;
    };

    explicit TextRecorder(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const QList<Drawn>& Texts() const { return engine_.texts; }

protected:
    // Fixed values of 96 dpi and a pixel ratio of 1 keep the recorded positions in the widget's
    // own pixels, whatever screen the test runs on.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                // This metric is the ratio multiplied by Qt's fixed scale, so returning the scale
                // itself means a ratio of exactly 1.
                return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
            default:
                return QPaintDevice::metric(metric);
        }
    }

private:
    // Accepts all painting and keeps only the text. AllFeatures tells QPainter that nothing needs
    // to be emulated, so drawing calls are passed on as they are, and begin() must return true or
    // the painter would not become active.
    class Engine final : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // The item's position is relative to whatever the painter was moved to, so it is mapped to
        // the device first. The width is added unscaled, which holds as long as the painter only
        // shifts its origin.
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            const QPointF start = painter()->deviceTransform().map(at);
            texts << Drawn{item.text(), start.x(), start.x() + item.width()};
        }
        Type type() const override { return QPaintEngine::User; }

        QList<Drawn> texts;
    };

    QSize size_;
    // paintEngine() is const but has to hand out a pointer through which the painter changes the
    // engine.
    mutable Engine engine_;
};

// Header titles that run past the end of their section: cut off where an ellipsis should be.
QString HeaderProblem(const QAbstractItemView* view) {
    QStringList cut;
    for (QHeaderView* header : view->findChildren<QHeaderView*>()) {
        if (!header->isVisibleTo(view) || header->orientation() != Qt::Horizontal) {
            continue;
        }
        TextRecorder recorder(header->size());
        // Rendering into the recorder yields the titles as the header really draws them. One that
        // it shortened itself arrives in its short form and so ends inside its section.
        header->render(&recorder);
        for (const TextRecorder::Drawn& drawn : recorder.Texts()) {
            // One pixel to the right makes a title that starts on a border count for the section
            // it begins in; a negative index means it lies in no section. For a section from 100
            // to 180, a title drawn from 104 to 190 is reported.
            const int section = header->logicalIndexAt(static_cast<int>(drawn.left) + 1);
            if (section >= 0 && drawn.right > header->sectionViewportPosition(section) +
                                                  header->sectionSize(section)) {
                cut << "\"" + drawn.text + "\"";
            }
        }
    }
    return cut.isEmpty() ? QString() : "header " + cut.join(", ") + " cut off without \"…\"";
}

QString ListProblem(const QAbstractItemView* view) {
    if (const QString header = HeaderProblem(view); !header.isEmpty()) {
        return header;
    }
    // A list of 20 rows must show them all, while one of 21 may scroll. Only rows directly under
    // the root index count, not the child rows of a tree.
    if (!view->model() || view->model()->rowCount(view->rootIndex()) > kShortList ||
        qobject_cast<const QTextEdit*>(view)) {
        return {};
    }
    if (view->verticalScrollBar()->maximum() > 0) {
        return QString("shows only part of its %1 rows")
            .arg(view->model()->rowCount(view->rootIndex()));
    }
    return {};
}

// Picks the check by widget type. Types without one, such as spin boxes and progress bars, return
// an empty string and are judged only by their position and layout.
QString TextProblem(QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return LabelProblem(label);
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return ButtonProblem(button);
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return LineEditProblem(edit);
    }
    if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const QGroupBox*>(widget)) {
        return MinimumSizeProblem(widget);
    }
    if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
        return ListProblem(view);
    }
    return {};
}

// A drop-down that opens taller than kMaxPopupRows rows, too narrow for its longest entry
// (where the screen has the room), or beyond the screen.
QStringList PopupProblems(QComboBox* combo) {
    if (combo->count() == 0) {
        return {};
    }
    QStringList problems;
    // The popup gets its real size and place only when it opens, so it is opened for the
    // measuring. There must be no early return before hidePopup(), or the popup would stay open
    // over the following checks.
    combo->showPopup();
    const QAbstractItemView* view = combo->view();
    const QWidget* popup = view->window();
    const QRect screen = combo->screen()->availableGeometry();
    // sizeHintForRow() can return -1; the lower limit of 1 keeps the division below valid.
    const int rowHeight = std::max(view->sizeHintForRow(0), 1);
    // Rounds up, so a partly visible row counts as one: a viewport of 205 with rows of 20 gives
    // 224 / 20 = 11. The comparison below therefore allows one row more than the limit.
    const int rows = (view->viewport()->height() + rowHeight - 1) / rowHeight;
    if (combo->count() > kMaxPopupRows && rows > kMaxPopupRows + 1) {
        problems << QString("drop-down opens with %1 of %2 rows").arg(rows).arg(combo->count());
    }
    int longest = 0;
    for (int row = 0; row < combo->count(); ++row) {
        longest = std::max(longest, view->fontMetrics().horizontalAdvance(combo->itemText(row)));
    }
    // A popup already as wide as the screen cannot grow, so a longer entry is not held against it.
    if (longest > view->viewport()->width() && popup->width() < screen.width()) {
        problems << QString("drop-down %1 px wide for an entry of %2 px")
                        .arg(popup->width())
                        .arg(longest);
    }
    if (!screen.contains(popup->frameGeometry())) {
        problems << "drop-down reaches beyond the screen";
    }
    combo->hidePopup();
    return problems;
}

// An editable drop-down whose text is longer than its field shows the text's end, not its start.
QString FieldStartProblem(QComboBox* combo) {
    // lineEdit() is null for a drop-down that is not editable; such a field does not scroll its
    // text.
    QLineEdit* edit = combo->lineEdit();
    if (!edit || edit->text().isEmpty()) {
        return {};
    }
    // A point just past the two pixels the field keeps before its text, at half height. The
    // character found there has index 0 unless the text has scrolled to the left.
    const QPoint firstVisible(edit->contentsRect().left() + edit->textMargins().left() + 3,
                              edit->height() / 2);
    if (edit->cursorPositionAt(firstVisible) > 0) {
        return "the field shows the end of \"" + edit->text().left(40) + "\", not its start";
    }
    return {};
}

}  // namespace

QStringList LayoutProblems(QWidget* window) {
    QStringList problems;
    // Drops empty results, so the checks can be passed in directly without testing each one.
    const auto report = [&](const QWidget* widget, const QString& problem) {
        if (!problem.isEmpty()) {
            problems << Describe(widget) + ": " + problem;
        }
    };
    // Some widgets settle what they show (a field's scrolled text) only when they are painted.
    window->grab();
    // The list is taken once, before the drop-downs are opened, so their popups do not get into
    // it.
    const QList<QWidget*> widgets = VisibleWidgets(window);
    QList<QWidget*> controls;
    for (QWidget* widget : widgets) {
        const QRect rect = InWindow(widget, window);
        // A widget beyond the window is reported only for that, not a second time for its parent.
        // Direct children of the window need no parent test, and geometry() is in the parent's
        // coordinates, as parent->rect() is.
        if (!window->rect().contains(rect)) {
            report(widget, "lies outside the window " + Size(window->size()));
        } else if (QWidget* parent = widget->parentWidget();
                   parent != window && !parent->rect().contains(widget->geometry())) {
            report(widget, "lies outside its parent " + Describe(parent));
        }
        if (const QLayout* layout = widget->layout()) {
            // A layout given less than its minimum size squeezes or overlaps its items, so this
            // finds the container behind a problem as well as the widgets in it.
            const QSize minimum = layout->minimumSize();
            if (minimum.width() > widget->width() || minimum.height() > widget->height()) {
                report(widget, "squeezed: its layout needs " + Size(minimum) + ", has " +
                                   Size(widget->size()));
            }
        }
        report(widget, TextProblem(widget));
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (const QString& problem : PopupProblems(combo)) {
                report(widget, problem);
            }
            report(widget, FieldStartProblem(combo));
        }
        if (IsControl(widget)) {
            controls << widget;
        }
    }
    // findChildren() returns only descendants, so the window's own layout has not been tested in
    // the loop above.
    if (const QLayout* layout = window->layout()) {
        const QSize minimum = layout->minimumSize();
        if (minimum.width() > window->width() || minimum.height() > window->height()) {
            report(window,
                   "squeezed: its layout needs " + Size(minimum) + ", has " + Size(window->size()));
        }
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        // Growing one rectangle by the gap turns "too close" into a plain intersection. A control
        // covering pixels 0 to 99 grows to 101: a neighbour starting at 101 is reported, one
        // starting at 102 passes.
        const QRect near =
            InWindow(controls[i], window).adjusted(-kMinGap, -kMinGap, kMinGap, kMinGap);
        // Starting at i + 1 compares each pair once, so an overlap is reported once, under the
        // control that comes first.
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            // A group box is meant to cover the controls inside it, so a control and its ancestor
            // are not compared.
            if (controls[i]->isAncestorOf(controls[j]) || controls[j]->isAncestorOf(controls[i])) {
                continue;
            }
            if (near.intersects(InWindow(controls[j], window))) {
                report(controls[i], "touches or covers " + Describe(controls[j]));
            }
        }
    }
    return problems;
}

// Lays out each wrapping label again at its present width and checks that the first and last
// character of the phrase fall on the same line. Only the first occurrence in a label is examined,
// and hidden labels are included.
QStringList BrokenPhrases(QWidget* window, const QString& phrase) {
    QStringList problems;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        QString text = label->text();
        // One character replaces one character, so the position found here is also right in the
        // label's own text.
        text.replace(kNoBreakSpace, ' ');
        const qsizetype start = text.indexOf(phrase);
        if (!label->wordWrap() || start < 0) {
            continue;
        }
        // The layout takes the original text, not the copy with plain spaces; otherwise it would
        // break lines where a no-break space prevents it.
        QTextLayout layout(label->text(), label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(label->contentsRect().width());
        }
        layout.endLayout();
        const int first = layout.lineForTextPosition(static_cast<int>(start)).lineNumber();
        // The last character is at start + size - 1: a phrase of 10 found at 25 covers 25 to 34.
        const int last =
            layout.lineForTextPosition(static_cast<int>(start + phrase.size() - 1)).lineNumber();
        if (first != last) {
            problems << Describe(label) + ": \"" + phrase + "\" is broken across two lines";
        }
    }
    return problems;
}

// Compares the window including its title bar and borders with the part of the screen that panels
// leave free. Touching the edge is allowed; one pixel beyond it is reported.
QString OffScreen(const QWidget* window) {
    const QScreen* screen = window->screen();
    const QRect available = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (available.contains(frame)) {
        return {};
    }
    return QString("%1 at (%2, %3) reaches beyond the screen's available %4 at (%5, %6)")
        .arg(Size(frame.size()))
        .arg(frame.x())
        .arg(frame.y())
        .arg(Size(available.size()))
        .arg(available.x())
        .arg(available.y());
}

// Needs a document that has already been laid out: a block without lines adds nothing to the
// result.
QStringList BrokenWords(const QTextDocument& document) {
    QStringList problems;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QString text = block.text();
        // Starts at the second line, since only a line with another before it can begin in the
        // middle of a word.
        for (int i = 1; layout && i < layout->lineCount(); ++i) {
            const int start = layout->lineAt(i).textStart();
            // A break between two letters or digits splits a word, while one after a space or
            // hyphen does not. If the second line of "recorder" starts at 3, the message shows
            // "rec|order".
            if (start > 0 && start < text.size() && text[start - 1].isLetterOrNumber() &&
                text[start].isLetterOrNumber()) {
                problems << "\"" + text.left(start) + "|" + text.mid(start) +
                                "\" breaks a word across two lines";
            }
        }
    }
    return problems;
}

// Gives tests the same text widths on different machines. Returns an empty string on success and
// otherwise the reason; it needs an existing application object, and the change lasts for the
// whole process.
QString UseDejaVuFonts(int pointSize) {
    const QString family = QStringLiteral("DejaVu Sans");
    if (!QFontDatabase::families().contains(family)) {
        return "the DejaVu fonts are not installed (Debian package fonts-dejavu-core)";
    }
    // Widgets that ask for this family by name would not follow the application font, so the name
    // is redirected as well.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), family);
    QApplication::setFont(QFont(family, pointSize));
    // QFontInfo tells which font was really matched, while the QFont would only repeat the family
    // asked for.
    if (QFontInfo(QApplication::font()).family() != family) {
        return "DejaVu Sans is installed but not used";
    }
    return {};
}

}  // namespace bench::testing
