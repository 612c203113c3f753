#include "linkset/ui/port_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>

#include "linkset/ui/dialog_units.h"

namespace linkset {

PortPanel::PortPanel(const std::vector<PortEntry>& ports, const DialogUnits& units, QWidget* parent)
    : QFrame(parent) {
    setFrameShape(QFrame::Box);
    auto* choose = new QLabel(QString::fromUtf8("1. Выберите СОМ-порт и подключите к нему\n") +
                                  QString(82, QLatin1Char(' ')) + QString::fromUtf8("ВМ7.14"),
                              this);
    choose->setGeometry(units.Rect(7, 13, 171, 19));

    portList_ = new QComboBox(this);
    portList_->setObjectName("portList");
    for (const auto& port : ports) {
        portList_->addItem(QString::fromStdString(port.name));
    }
    portList_->setCurrentIndex(-1);
    portList_->setGeometry(units.Rect(184, 13, 41, 12));

    auto* cycle = new QLabel(QString::fromUtf8("2. Выключите и снова включите ВМ7.14"), this);
    cycle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    cycle->setGeometry(units.Rect(7, 33, 169, 11));

    progress_ = new QProgressBar(this);
    progress_->setObjectName("progress");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setGeometry(units.Rect(7, 52, 218, 14));
}

}  // namespace linkset
