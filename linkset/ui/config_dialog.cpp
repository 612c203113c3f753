/*
 * Builds the window and carries events between the widgets and the flow object. A timer tick, a
 * chosen port or a click on the write button goes into flow_, and the flow answers through the
 * ConfigView methods, which move the progress bar, swap the panels or open a message box. The
 * dialog makes no decisions about the device itself. Ticks start only once the widgets exist and
 * stop before the flow is destroyed.
 */
#include "linkset/ui/config_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "linkset/ui/dialog_units.h"
#include "linkset/ui/message_boxes.h"
#include "linkset/ui/port_panel.h"
#include "linkset/ui/settings_panel.h"

namespace linkset {
namespace {

constexpr int kFontPoints = 10;

QFont DialogFont() {
    return QFont("MS Sans Serif", kFontPoints);
}

// The heading is the dialog's font, 1.4 times as heavy (400 becomes 560).
QFont HeadingFont(QFont font) {
    font.setWeight(static_cast<QFont::Weight>(font.weight() * 14 / 10));
    return font;
}

}  // namespace

ConfigDialog::ConfigDialog(Seams seams, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      stepTicks_(seams.stepTicks),
      messages_(seams.messages),
      ports_(std::move(seams.ports)),
      flow_(seams.link, seams.connector, *this) {
    setWindowTitle(QString::fromUtf8(kProgramName.data(), kProgramName.size()));
    setFont(DialogFont());
    // Measured after setFont, since the units must follow the font the dialog really uses.
    const DialogUnits units(font());

    heading_ = new QLabel(
        QString::fromUtf8("Настройка параметров СОМ-порта\nи адреса ModBus\nприбора ВМ7.14"), this);
    heading_->setObjectName("heading");
    heading_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    headingFont_ = HeadingFont(font());
    heading_->setFont(headingFont_);

    portPanel_ = new PortPanel(ports_, units, this);
    portPanel_->setObjectName("portPanel");
    settingsPanel_ = new SettingsPanel(units, this);
    settingsPanel_->setObjectName("settingsPanel");
    // The two panels share one place; the hidden one keeps its room, so the window never
    // changes size when they swap.
    auto* panels = new QGridLayout;
    // The casts give the two panel types one common pointer type, which the braced list needs.
    for (QFrame* panel : {static_cast<QFrame*>(portPanel_), static_cast<QFrame*>(settingsPanel_)}) {
        QSizePolicy policy = panel->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        panel->setSizePolicy(policy);
        // Both start hidden; neither is seen until ShowPortPanel or ShowSettings is called.
        panel->hide();
        panels->addWidget(panel, 0, 0);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(units.X(7), units.Y(7), units.X(7), units.Y(10));
    layout->setSpacing(units.Y(3));
    layout->addWidget(heading_);
    layout->addLayout(panels, 1);
    // The template's size, or more where this desktop's font needs it.
    setMinimumSize(units.Size(246, 121));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The activated signal comes from the user's choice only, not from setCurrentIndex, and it
    // comes again when the same entry is picked twice, so a port can be retried.
    connect(portPanel_->PortList(), &QComboBox::activated, this, &ConfigDialog::OnPortChosen);
    connect(settingsPanel_->WriteButton(), &QPushButton::clicked, this,
            &ConfigDialog::OnWriteClicked);
    // Kept last: a step may call back into this view, which uses the panels created above.
    stepTicks_.Start(std::chrono::milliseconds(ConfigFlow::kStepMilliseconds),
                     [this] { flow_.Step(); });
}

// The tick source is held by reference and its callback captures this dialog, so it is stopped
// first, while flow_ is still alive.
ConfigDialog::~ConfigDialog() {
    stepTicks_.Stop();
    // A box still open must not report its answer to the flow as the flow goes away.
    qDeleteAll(findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly));
}

void ConfigDialog::SetProgress(int percent) {
    // The bar's range is 0 to 100, and QProgressBar ignores a value outside it.
    portPanel_->Progress()->setValue(percent);
}

void ConfigDialog::ShowPortPanel() {
    portPanel_->show();
    settingsPanel_->hide();
    portPanel_->PortList()->setFocus();
}

void ConfigDialog::ShowSettings(const SettingsValues& values) {
    settingsPanel_->show();
    portPanel_->hide();
    // Fills the controls and moves the focus to the speed list, so it comes after the panel has
    // been made visible.
    settingsPanel_->Show(values);
}

void ConfigDialog::ShowMessage(const Message& message, std::function<void()> answered) {
    messages_.Show(QString::fromStdString(message.text), QString::fromStdString(message.caption),
                   message.icon, std::move(answered));
}

// QDialog's own handler would press the default button on Enter and reject the dialog on Esc.
// Accepting the event here stops both; other keys keep their usual handling.
void ConfigDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

// The list index serves directly as an index into ports_, because the panel adds its rows in that
// vector's order. Sorting or filtering one without the other would open the wrong line.
void ConfigDialog::OnPortChosen(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < ports_.size()) {
        flow_.ChoosePort(ports_[static_cast<std::size_t>(index)]);
    }
}

void ConfigDialog::OnWriteClicked() {
    // Values go over as they stand: an index is -1 when nothing is selected, and the address may
    // be empty.
    flow_.Write(settingsPanel_->SpeedIndex(), settingsPanel_->FrameModeIndex(),
                settingsPanel_->AddressText().toStdString());
}

}  // namespace linkset
