#include "tesmar/ui/widgets/measure_result_dialog.h"

#include <QIcon>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <string>

#include "tesmar/protocol/result_document.h"
#include "tesmar/resources/artwork.h"
#include "tesmar/ui/widgets/dialog_units.h"

namespace tesmar {

namespace {

// The result page with the signal's tables in its result division.
QString ResultPage(const VerificationRecord& record, int signal) {
    std::string page(kResultPage);
    const std::string division = "id=" + std::string(kResultDivisionId) + ">";
    const std::size_t at = page.find(division);
    if (at != std::string::npos) {
        page.insert(at + division.size(), ResultDocument(record, signal));
    }
    return QString::fromStdString(page);
}

}  // namespace

CMeasureResultDlg::CMeasureResultDlg(const VerificationRecord& record, int signal, QWidget* parent)
    : QDialog(parent), signal_(signal), view_(new QTextBrowser(this)) {
    setWindowTitle(QString::fromStdString(ResultTitle(signal)));
    setWindowIcon(QIcon(QString::fromLatin1(artwork::kIcon)));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(DialogUnits(font()).Size(600, 400));

    view_->setContextMenuPolicy(Qt::NoContextMenu);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setOpenLinks(false);
    view_->setHtml(ResultPage(record, signal));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

}  // namespace tesmar
