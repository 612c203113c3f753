#include "linkset/ui/settings_panel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "linkset/ui/dialog_units.h"

namespace linkset {
namespace {

constexpr int kAddressLength = 3;

QComboBox* MakeList(QWidget* parent, const char* name, auto texts) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    for (const auto text : texts) {
        list->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    return list;
}

void Select(QComboBox* list, int index) {
    list->setCurrentIndex(index < list->count() ? index : -1);
}

}  // namespace

SettingsPanel::SettingsPanel(const DialogUnits& units, QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    auto* group = new QGroupBox(QString::fromUtf8("СОМ-порт"), this);
    group->setGeometry(units.Rect(7, 7, 218, 30));
    auto* speedLabel = new QLabel(QString::fromUtf8("Скорость :"), this);
    speedLabel->setGeometry(units.Rect(18, 16, 35, 12));
    speedList_ = MakeList(this, "speedList", kSpeedTexts);
    speedList_->setGeometry(units.Rect(56, 16, 60, 12));
    auto* modeLabel = new QLabel(QString::fromUtf8("Режим :"), this);
    modeLabel->setGeometry(units.Rect(129, 16, 27, 12));
    frameModeList_ = MakeList(this, "frameModeList", kFrameModeTexts);
    frameModeList_->setGeometry(units.Rect(159, 16, 57, 12));

    auto* addressLabel = new QLabel(QString::fromUtf8("ModBus адрес :"), this);
    addressLabel->setGeometry(units.Rect(18, 47, 53, 12));
    addressEdit_ = new QLineEdit(this);
    addressEdit_->setObjectName("addressEdit");
    addressEdit_->setMaxLength(kAddressLength);
    addressEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), addressEdit_));
    addressEdit_->setGeometry(units.Rect(73, 47, 23, 12));

    writeButton_ = new QPushButton(QString::fromUtf8("Записать"), this);
    writeButton_->setObjectName("writeButton");
    // Enter must not press it.
    writeButton_->setAutoDefault(false);
    writeButton_->setDefault(false);
    writeButton_->setGeometry(units.Rect(163, 46, 50, 14));
}

void SettingsPanel::Show(const SettingsValues& values) {
    Select(speedList_, values.speedIndex);
    Select(frameModeList_, values.frameModeIndex);
    addressEdit_->setText(QString::asprintf("%03u", unsigned{values.modbusAddress}));
    speedList_->setFocus();
}

int SettingsPanel::SpeedIndex() const {
    return speedList_->currentIndex();
}

int SettingsPanel::FrameModeIndex() const {
    return frameModeList_->currentIndex();
}

QString SettingsPanel::AddressText() const {
    return addressEdit_->text();
}

}  // namespace linkset
