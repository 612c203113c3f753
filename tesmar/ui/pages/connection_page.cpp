#include "tesmar/ui/pages/connection_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "tesmar/link/serial_ports.h"
#include "tesmar/resources/artwork.h"
#include "tesmar/ui/pages/wrapped_label.h"
#include "tesmar/ui/widgets/drop_down.h"
#include "tesmar/ui/widgets/title_underline.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"

namespace tesmar {

namespace {

QComboBox* List(const QStringList& items, QWidget* parent) {
    auto* list = new QComboBox(parent);
    LimitDropDown(list);
    list->addItems(items);
    return list;
}

QStringList Items(const std::vector<std::string>& texts) {
    QStringList items;
    for (const std::string& text : texts) {
        items << QString::fromStdString(text);
    }
    return items;
}

// Selects the first item that starts with the text; without one nothing is selected (an
// editable list keeps the text itself).
void SelectStart(QComboBox* list, const std::string& text) {
    const QString wanted = QString::fromStdString(text);
    const int index = list->findText(wanted, Qt::MatchStartsWith);
    list->setCurrentIndex(index);
    if (index < 0 && list->isEditable()) {
        list->setEditText(wanted);
    }
}

}  // namespace

CPage6::CPage6(WizardContext& context, QWidget* parent)
    : WizardPage(parent),
      context_(context),
      settings_(LoadConnectionSettings(context.profile)),
      runner_(context.clock) {
    auto* frame = new WizardPageFrame(QStringLiteral("Подключение регистратора к компьютеру"),
                                      {QString::fromUtf8(artwork::kConnectionPicture)}, this);
    frame->Underline()->hide();
    auto* group = new QGroupBox(QStringLiteral("Задайте параметры подключения"), this);

    QStringList addresses;
    for (int address = 1; address <= 255; ++address) {
        addresses << QString::number(address);
    }
    address_ = List(addresses, group);
    address_->setEditable(true);
    address_->setInsertPolicy(QComboBox::NoInsert);
    port_ = List(Items(SystemSerialPortNames()), group);
    bitRate_ = List({"9600", "19200", "28800", "38400", "57600", "115200"}, group);
    dataBits_ = List({"7", "8"}, group);
    parity_ = List({"Нет", "Нечет", "Чет"}, group);
    stopBits_ = List({"1", "2"}, group);

    // A verification carried on offers the line it was connected through (the profile learns it
    // only at an orderly end); its port only when the port is still there.
    if (const auto& line = context.progress ? context.progress->Line() : std::nullopt) {
        settings_.bitRate = line->bitRate;
        settings_.modbusAddress = line->modbusAddress;
        if (port_->findText(QString::fromStdString(line->comPort), Qt::MatchExactly) >= 0) {
            settings_.comPort = line->comPort;
        }
    }
    SelectStart(address_, settings_.modbusAddress);
    SelectStart(port_, settings_.comPort);
    SelectStart(bitRate_, settings_.bitRate);
    dataBits_->setCurrentIndex(1);
    parity_->setCurrentIndex(0);
    stopBits_->setCurrentIndex(0);

    auto* grid = new QGridLayout(group);
    const std::pair<const char*, QComboBox*> rows[] = {
        {"Modbus адрес", address_}, {"СОМ-порт компьютера", port_}, {"Скорость", bitRate_},
        {"Бит данных", dataBits_},  {"Проверка четности", parity_}, {"Стоповых бит", stopBits_},
    };
    int row = 0;
    for (const auto& [text, list] : rows) {
        grid->addWidget(NewWrappedLabel(text, group), row, 0);
        grid->addWidget(list, row++, 1);
        // A typed address alone is taken over only with Next or a choice in another list.
        if (list != address_) {
            connect(list, &QComboBox::currentIndexChanged, this, &CPage6::CopyControls);
        }
    }
    // Without the underline, the group's title keeps its distance from the page title.
    frame->ContentArea()->addSpacing(frame->ContentArea()->spacing());
    frame->ContentArea()->addWidget(group);
    frame->ContentArea()->addStretch(1);
    (new QVBoxLayout(this))->addWidget(frame);

    TrackExchanges(runner_);
    connect(&runner_, &ProcedureRunner::finished, this, [this](bool connected) {
        if (connected && context_.progress) {
            context_.progress->ConnectedThrough(
                {settings_.comPort, settings_.bitRate, settings_.modbusAddress});
        }
        emit nextDecided(connected ? NextVerdict::Pass : NextVerdict::Stay);
    });
}

CPage6::~CPage6() {
    SaveConnectionSettings(context_.profile, settings_);
}

NextVerdict CPage6::OnWizardNext() {
    // The simulator connects nothing, so nothing typed is taken over either.
    if (!context_.record.simulator) {
        CopyControls();
    }
    // The sheet opens only with a server, so the page always has one to connect through. The
    // wizard goes on when the connection has ended (at once when nothing had to be waited for).
    connection_ = std::make_unique<RecorderConnection>(
        settings_, ConnectionTarget{*context_.recorder, context_.record, context_.signalStates});
    runner_.Run(*connection_);
    return NextVerdict::Stay;
}

void CPage6::CopyControls() {
    settings_.modbusAddress = address_->currentText().toStdString();
    settings_.comPort = port_->currentText().toStdString();
    settings_.bitRate = bitRate_->currentText().toStdString();
}

}  // namespace tesmar
