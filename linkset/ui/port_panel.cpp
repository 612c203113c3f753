/*
 * Lays out the first panel: the port list beside its instruction, then the power-cycle instruction
 * and the progress bar. It holds no logic; the owner connects to the list and moves the bar
 * through the accessors. The ports are read only during construction, so later changes to the
 * vector do not show.
 */
#include "linkset/ui/port_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

#include "linkset/ui/dialog_units.h"

namespace linkset {
namespace {

// A machine with many adapters would otherwise open a list as tall as the screen.
constexpr int kMaxPopupRows = 15;

}  // namespace

PortPanel::PortPanel(const std::vector<PortEntry>& ports, const DialogUnits& units, QWidget* parent)
    : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setMinimumSize(units.Size(232, 73));
    auto* choose = new QLabel(QString::fromUtf8("1. Выберите СОМ-порт и подключите к нему\n") +
                                  QString(82, QLatin1Char(' ')) + QString::fromUtf8("ВМ7.14"),
                              this);
    choose->setObjectName("choose");

    portList_ = new QComboBox(this);
    portList_->setObjectName("portList");
    // Some styles show a popup menu that ignores the row limit; this property asks for a scrolling
    // list, where setMaxVisibleItems takes effect.
    portList_->setStyleSheet("combobox-popup: 0;");
    portList_->setMaxVisibleItems(kMaxPopupRows);
    for (const auto& port : ports) {
        portList_->addItem(QString::fromStdString(port.name));
    }
    // QComboBox selects the first row added to an empty list; clearing that leaves no port looking
    // chosen before the user has picked one.
    portList_->setCurrentIndex(-1);
    portList_->setMinimumWidth(units.X(41));

    auto* cycle = new QLabel(QString::fromUtf8("2. Выключите и снова включите ВМ7.14"), this);
    cycle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    progress_ = new QProgressBar(this);
    progress_->setObjectName("progress");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setMinimumHeight(units.Y(14));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(units.X(7), units.Y(7), units.X(7), units.Y(7));
    layout->setVerticalSpacing(units.Y(4));
    layout->addWidget(choose, 0, 0, Qt::AlignTop);
    layout->addWidget(portList_, 0, 1, Qt::AlignTop);
    layout->addWidget(cycle, 1, 0, 1, 2);
    layout->addWidget(progress_, 2, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    // The empty row below the bar takes the spare height, keeping the controls together at the
    // top.
    layout->setRowStretch(3, 1);
}

}  // namespace linkset
