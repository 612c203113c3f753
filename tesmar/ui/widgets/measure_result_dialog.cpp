#include "tesmar/ui/widgets/measure_result_dialog.h"

#include <QEvent>
#include <QIcon>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "tesmar/protocol/result_document.h"
#include "tesmar/resources/artwork.h"
#include "tesmar/ui/widgets/dialog_units.h"

namespace tesmar {

namespace {

// How far the borders of a table that spans the page's whole width may round past it.
constexpr int kTableBorderRounding = 2;

// The result tables, laid out a little narrower than the view: a border rounded past the edge
// brings no horizontal scroll bar; a window really too narrow for the tables still gets one.
class ResultView final : public QTextBrowser {
public:
    explicit ResultView(QWidget* parent) : QTextBrowser(parent) {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
    }

protected:
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            const int width = std::max(viewport()->width() - kTableBorderRounding, 1);
            if (lineWrapColumnOrWidth() != width) {
                setLineWrapColumnOrWidth(width);
            }
        }
        return QTextBrowser::viewportEvent(event);
    }
};

// The room for the window on its screen: the free area less the frame the window manager
// draws, as it drew it around the window that opens this one.
QSize RoomOnScreen(const QWidget* window) {
    const QWidget* framed = window->parentWidget() ? window->parentWidget()->window() : window;
    const QSize frame = framed->frameGeometry().size() - framed->size();
    return window->screen()->availableGeometry().size() - frame;
}

// The result page with the signal's tables in its result division.
QString ResultPage(const VerificationRecord& record, int signal) {
    std::string page(kResultPage);
    const std::string division = "id=" + std::string(kResultDivisionId) + ">";
    const std::size_t at = page.find(division);
    if (at != std::string::npos) {
        page.insert(at + division.size(), ResultDocument(record, signal, record.kind));
    }
    return QString::fromStdString(page);
}

}  // namespace

CMeasureResultDlg::CMeasureResultDlg(const VerificationRecord& record, int signal, QWidget* parent)
    : QDialog(parent), signal_(signal), view_(new ResultView(this)) {
    setWindowTitle(QString::fromStdString(ResultTitle(signal)));
    setWindowIcon(QIcon(QString::fromLatin1(artwork::kIcon)));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    // Never larger than the screen, so the close box stays in reach; the document scrolls.
    resize(DialogUnits(font()).Size(600, 400).boundedTo(RoomOnScreen(this)));

    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setOpenLinks(false);
    // Narrow columns wrap between words, never inside one.
    view_->setWordWrapMode(QTextOption::WordWrap);
    view_->setHtml(ResultPage(record, signal));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

}  // namespace tesmar
