/*
 * Builds the second panel, which shows the speed, frame mode and address and hands back what the
 * user has left in them. Show fills the controls from a set of values, and the getters read the
 * widgets directly, so no copy is kept that could fall out of step. Lists work by index into the
 * text tables, whose order therefore gives an index its meaning.
 */
#include "linkset/ui/settings_panel.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "linkset/ui/dialog_units.h"

namespace linkset {
namespace {

constexpr int kAddressLength = 3;

QComboBox* MakeList(QWidget* parent, const char* name, auto texts) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    for (const auto text : texts) {
        // The length is passed along with the pointer, so the text need not end in a null
        // character.
        list->addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    return list;
}

// An index past the end clears the selection, so a value with no matching row shows as blank and
// not as some other setting.
void Select(QComboBox* list, int index) {
    list->setCurrentIndex(index < list->count() ? index : -1);
}

}  // namespace

SettingsPanel::SettingsPanel(const DialogUnits& units, QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Box);
    setMinimumSize(units.Size(232, 73));

    auto* group = new QGroupBox(QString::fromUtf8("СОМ-порт"), this);
    speedList_ = MakeList(group, "speedList", kSpeedTexts);
    frameModeList_ = MakeList(group, "frameModeList", kFrameModeTexts);
    auto* line = new QHBoxLayout(group);
    line->addWidget(new QLabel(QString::fromUtf8("Скорость :"), group));
    line->addWidget(speedList_);
    line->addSpacing(units.X(13));
    line->addWidget(new QLabel(QString::fromUtf8("Режим :"), group));
    line->addWidget(frameModeList_);
    line->addStretch(1);

    addressEdit_ = new QLineEdit(this);
    addressEdit_->setObjectName("addressEdit");
    addressEdit_->setMaxLength(kAddressLength);
    // Lets through digits only, and with the length limit at most three of them. Empty text and
    // "999" both pass, so the number's range is not settled here.
    addressEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), addressEdit_));
    // Room for the three digits and the frame, not a whole line's width.
    addressEdit_->setFixedWidth(
        std::max(units.X(23), addressEdit_->fontMetrics().horizontalAdvance("0000") + 8));

    writeButton_ = new QPushButton(QString::fromUtf8("Записать"), this);
    writeButton_->setObjectName("writeButton");
    // Enter must not press it.
    writeButton_->setAutoDefault(false);
    // A push button inside a QDialog is auto-default unless told otherwise, so both properties are
    // cleared.
    writeButton_->setDefault(false);
    writeButton_->setMinimumWidth(units.X(50));

    auto* address = new QHBoxLayout;
    address->addWidget(new QLabel(QString::fromUtf8("ModBus адрес :"), this));
    address->addWidget(addressEdit_);
    address->addStretch(1);
    address->addWidget(writeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(units.X(7), units.Y(4), units.X(7), units.Y(7));
    layout->addWidget(group);
    layout->addLayout(address);
    layout->addStretch(1);
}

void SettingsPanel::Show(const SettingsValues& values) {
    Select(speedList_, values.speedIndex);
    Select(frameModeList_, values.frameModeIndex);
    // Padded with zeros to three digits: address 7 is shown as "007".
    addressEdit_->setText(QString::asprintf("%03u", unsigned{values.modbusAddress}));
    speedList_->setFocus();
}

// Gives -1 when no row is selected, as after Show with an index the list does not have.
int SettingsPanel::SpeedIndex() const {
    return speedList_->currentIndex();
}

int SettingsPanel::FrameModeIndex() const {
    return frameModeList_->currentIndex();
}

// The raw text, leading zeros included; turning it into a number is left to the caller.
QString SettingsPanel::AddressText() const {
    return addressEdit_->text();
}

}  // namespace linkset
