#include "tesmar/ui/widgets/progress_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "tesmar/ui/widgets/dialog_units.h"

namespace tesmar {

CProcess::CProcess(const QString& text, int duration, QWidget* parent)
    : QDialog(parent), duration_(std::max(duration, 0)), bar_(new QProgressBar(this)) {
    setWindowTitle(QStringLiteral("Поверка"));
    // Wide enough for the caption and the text whatever the desktop font.
    setMinimumWidth(DialogUnits(font()).X(200));

    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("text"));
    label->setWordWrap(true);

    // An empty range would turn the bar into a busy indicator.
    bar_->setRange(0, std::max(duration_, 1));
    bar_->setValue(position_);
    bar_->setTextVisible(false);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    // Enter must neither end a run as finished nor cancel it by accident.
    cancel->setAutoDefault(false);
    cancel->setDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(bar_);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CProcess::Step() {
    position_ = std::min(position_ + 1, duration_);
    bar_->setValue(position_);
}

int CProcess::Position() const {
    return position_;
}

std::pair<int, int> CProcess::Range() const {
    return {0, duration_};
}

}  // namespace tesmar
