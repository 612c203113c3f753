#include "emulators/recorder/window/calibrator_window.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "tesmar/measure/signal_programme.h"

namespace emu {
namespace {

constexpr int kRefreshMs = 250;

struct ErrorField {
    const char* label;
    const char* command;  // control command without its value
    double step;
    int decimals;
};

constexpr ErrorField kErrorFields[] = {
    {"Частота, Гц", "error frequency", 0.01, 3},
    {"K0U, %", "error k0u", 0.1, 2},
    {"K2U, %", "error k2u", 0.1, 2},
    {"Напряжение A, %", "error voltage A", 0.1, 2},
    {"Напряжение B, %", "error voltage B", 0.1, 2},
    {"Напряжение C, %", "error voltage C", 0.1, 2},
    {"Гармоники A, %", "error harmonic A", 0.01, 2},
    {"Гармоники B, %", "error harmonic B", 0.01, 2},
    {"Гармоники C, %", "error harmonic C", 0.01, 2},
    {"Глубина провала, %", "error dip", 0.5, 2},
    {"Коэффициент перенапряжения", "error overvoltage", 0.01, 3},
    {"Длительность, мс", "error duration", 10, 0},
};

QString ModeText(int mode) {
    switch (mode) {
        case 0:
            return "0 (установка)";
        case 1:
            return "1 (РАБОТА)";
        default:
            return QString::number(mode);
    }
}

}  // namespace

CalibratorWindow::CalibratorWindow(Bench& bench, ControlCommands& commands, QWidget* parent)
    : QWidget(parent),
      bench_(bench),
      commands_(commands),
      signals_(new QListWidget),
      output_(new QLabel),
      mode_(new QLabel),
      loggedIn_(new QLabel),
      clock_(new QLabel),
      recording_(new QLabel),
      lastRequest_(new QLabel),
      reply_(new QLabel) {
    setWindowTitle("Калибратор");
    signals_->setObjectName("signals");
    reply_->setObjectName("reply");

    for (int s = 0; s < tesmar::kSignalCount; ++s) {
        signals_->addItem(QString::fromStdString(tesmar::SignalLabel(s)));
    }
    signals_->setCurrentRow(bench_.With([](Bench& b) { return b.calibrator.Selected(); }));
    connect(signals_, &QListWidget::currentRowChanged, this, [this](int row) {
        Send(QString("signal %1").arg(row + 1));
        ShowOutput();
    });
    output_->setObjectName("output");
    output_->setWordWrap(true);
    ShowOutput();

    auto* play = new QPushButton("Воспроизвести провал / перенапряжение");
    play->setObjectName("play");
    connect(play, &QPushButton::clicked, this, [this] { Send("play"); });
    auto* autoPlay = new QCheckBox("Воспроизводить при начале записи");
    autoPlay->setChecked(bench_.With([](Bench& b) { return b.recorder.AutoPlay(); }));
    connect(autoPlay, &QCheckBox::toggled, this,
            [this](bool on) { Send(on ? "autoplay on" : "autoplay off"); });
    auto* noise = new QCheckBox("Шум измерений");
    noise->setChecked(bench_.With([](Bench& b) { return b.measuring.Noise(); }));
    connect(noise, &QCheckBox::toggled, this,
            [this](bool on) { Send(on ? "noise on" : "noise off"); });

    auto* state = new QGroupBox("Регистратор");
    auto* stateForm = new QFormLayout(state);
    stateForm->addRow("Режим:", mode_);
    stateForm->addRow("Пароль введён:", loggedIn_);
    stateForm->addRow("Часы:", clock_);
    stateForm->addRow("Запись:", recording_);
    stateForm->addRow("Последний запрос:", lastRequest_);
    lastRequest_->setWordWrap(true);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel("Сигнал калибратора:"));
    left->addWidget(signals_);
    left->addWidget(output_);
    left->addWidget(play);
    left->addWidget(autoPlay);
    left->addWidget(noise);

    auto* right = new QVBoxLayout;
    right->addWidget(MakeErrors());
    right->addWidget(state);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(columns);
    top->addWidget(reply_);

    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CalibratorWindow::Refresh);
    timer->start(kRefreshMs);
    Refresh();
}

QWidget* CalibratorWindow::MakeErrors() {
    auto* box = new QGroupBox("Погрешности регистратора");
    auto* form = new QFormLayout(box);
    for (const ErrorField& field : kErrorFields) {
        auto* spin = new QDoubleSpinBox;
        spin->setObjectName(field.command);
        spin->setRange(-1000, 1000);
        spin->setDecimals(field.decimals);
        spin->setSingleStep(field.step);
        const QString command = field.command;
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, command](double value) {
            // QString::number writes a point whatever the locale, as the control language wants.
            Send(command + " " + QString::number(value, 'g', 10));
        });
        form->addRow(field.label, spin);
    }
    return box;
}

void CalibratorWindow::ShowOutput() {
    const auto [out, event] = bench_.With(
        [](Bench& b) { return std::make_pair(b.calibrator.Output(), b.calibrator.Event()); });
    QString text = QString::asprintf("U: %.2f / %.2f / %.2f В\nφ: %g / %g / %g°\nf: %.3f Гц",
                                     out.volts[0], out.volts[1], out.volts[2], out.degrees[0],
                                     out.degrees[1], out.degrees[2], out.frequency);
    if (event) {
        const bool dip = event->kind == VoltageEvent::Kind::Dip;
        text += QString::asprintf("\n%s: %.2f В, %g мс", dip ? "Провал до" : "Перенапряжение до",
                                  event->volts, event->durationMs);
    }
    output_->setText(text);
}

void CalibratorWindow::Send(const QString& command) {
    reply_->setText(QString::fromStdString(commands_.Execute(command.toStdString()).text));
    Refresh();
}

void CalibratorWindow::Refresh() {
    const auto [status, last] =
        bench_.With([](Bench& b) { return std::make_pair(b.recorder.Status(), b.lastRequest); });
    const tesmar::LocalTime t = TimeFromSecondsSince2000(status.clockSeconds);
    mode_->setText(ModeText(status.mode) + (status.busy ? ", занят" : ""));
    loggedIn_->setText(status.loggedIn ? "да" : "нет");
    clock_->setText(QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year,
                                      t.hour, t.minute, t.second));
    if (status.recording) {
        const tesmar::LocalTime s = TimeFromSecondsSince2000(status.recordingStart);
        recording_->setText(
            QString::asprintf("с %02d:%02d, событий: %zu", s.hour, s.minute, status.events));
    } else {
        recording_->setText(QString::asprintf("нет, событий: %zu", status.events));
    }
    lastRequest_->setText(QString::fromStdString(last));
}

}  // namespace emu
