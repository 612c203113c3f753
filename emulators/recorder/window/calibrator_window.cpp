/*
 * Shows one or more simulated recorders fed by one calibrator and lets a person change them. An
 * edit becomes a text command: Send adds the recorder's number when there are several benches,
 * passes it on and puts the reply in the bottom line. State comes back through Bench::With, whose
 * lambdas copy out the values to display. A timer rereads the recorder's status, while the error
 * fields and switches are reloaded when a recorder is selected. `current_` joins both directions,
 * picking the bench that is read and the number that is sent.
 */
#include "emulators/recorder/window/calibrator_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <tuple>

#include "tesmar/measure/signal_programme.h"

namespace emu {
namespace {

// Four readings of the bench a second; the labels are polled, so a change made elsewhere shows up
// within a quarter of a second or so.
constexpr int kRefreshMs = 250;

// One row of the errors form, holding both directions of a quantity: an edit sends `command`
// followed by the number, and `value` reads the same quantity back. The lambdas capture nothing,
// so they convert to plain function pointers and the table can be constexpr.
struct ErrorField {
    const char* label;
    const char* command;  // control command without its value
    double step;
    int decimals;
    double (*value)(const MeasurementErrors&);  // what the field shows of a recorder's errors
};

// A harmonic field sets every order of its phase; the first order shows what it was set to.
constexpr ErrorField kErrorFields[] = {
    {"Частота, Гц", "error frequency", 0.01, 3,
     [](const MeasurementErrors& e) { return e.frequency; }},
    {"K0U, %", "error k0u", 0.1, 2, [](const MeasurementErrors& e) { return e.k0u; }},
    {"K2U, %", "error k2u", 0.1, 2, [](const MeasurementErrors& e) { return e.k2u; }},
    {"Напряжение A, %", "error voltage A", 0.1, 2,
     [](const MeasurementErrors& e) { return e.voltagePercent[0]; }},
    {"Напряжение B, %", "error voltage B", 0.1, 2,
     [](const MeasurementErrors& e) { return e.voltagePercent[1]; }},
    {"Напряжение C, %", "error voltage C", 0.1, 2,
     [](const MeasurementErrors& e) { return e.voltagePercent[2]; }},
    {"Гармоники A, %", "error harmonic A", 0.01, 2,
     [](const MeasurementErrors& e) { return e.harmonic[0][0]; }},
    {"Гармоники B, %", "error harmonic B", 0.01, 2,
     [](const MeasurementErrors& e) { return e.harmonic[1][0]; }},
    {"Гармоники C, %", "error harmonic C", 0.01, 2,
     [](const MeasurementErrors& e) { return e.harmonic[2][0]; }},
    {"Глубина провала, %", "error dip", 0.5, 2,
     [](const MeasurementErrors& e) { return e.dipDepth; }},
    {"Коэффициент перенапряжения", "error overvoltage", 0.01, 3,
     [](const MeasurementErrors& e) { return e.overvoltageFactor; }},
    {"Длительность, мс", "error duration", 10, 0,
     [](const MeasurementErrors& e) { return e.durationMs; }},
};

// A mode other than 0 and 1 appears as its bare number, so 7 gives "7".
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

// One bench is treated as a list of one: the selector row stays hidden and commands go out without
// a recorder number.
CalibratorWindow::CalibratorWindow(Bench& bench, ControlCommands& commands, QWidget* parent)
    : CalibratorWindow(std::vector<Bench*>{&bench}, commands, parent) {}

// The benches and `commands` are borrowed, so they must outlive the window. The list must hold at
// least one bench, because the body reads Current() while `current_` is still 0.
CalibratorWindow::CalibratorWindow(std::vector<Bench*> benches, ControlCommands& commands,
                                   QWidget* parent)
    : QWidget(parent),
      benches_(std::move(benches)),
      commands_(commands),
      recorder_(new QComboBox),
      autoPlay_(new QCheckBox("Воспроизводить при начале записи")),
      noise_(new QCheckBox("Шум измерений")),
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

    // Row s is signal index s, so the calibrator's own index can be used as a row below, and a row
    // is sent as row + 1.
    for (int s = 0; s < tesmar::kSignalCount; ++s) {
        signals_->addItem(QString::fromStdString(tesmar::SignalLabel(s)));
    }
    // Done before the signal is connected; in the opposite order, merely opening the window would
    // send a "signal" command.
    signals_->setCurrentRow(Current().With([](Bench& b) { return b.calibrator.Selected(); }));
    // Row 0 goes out as "signal 1". ShowOutput comes after Send so that it reads the output left
    // by the command and not the one before it.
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
    autoPlay_->setObjectName("autoplay");
    // `toggled` also fires when code changes the box, which is why ShowRecorder blocks it while
    // loading a recorder's own value.
    connect(autoPlay_, &QCheckBox::toggled, this,
            [this](bool on) { Send(on ? "autoplay on" : "autoplay off"); });
    noise_->setObjectName("noise");
    connect(noise_, &QCheckBox::toggled, this,
            [this](bool on) { Send(on ? "noise on" : "noise off"); });

    // Only a bench of several recorders has a choice to make.
    recorder_->setObjectName("recorder");
    // Adding the first item makes it current and emits currentIndexChanged. Filling the box before
    // connecting it keeps ShowRecorder from running while the error fields do not exist yet.
    for (std::size_t k = 0; k < benches_.size(); ++k) {
        // Read once, so the label keeps the serial number the bench had when the window was built.
        const auto serial = benches_[k]->With([](Bench& b) { return b.recorder.SerialNumber(); });
        recorder_->addItem(QString("%1 (зав. № %2)").arg(k + 1).arg(serial));
    }
    auto* recorderRow = new QWidget;
    auto* recorderLayout = new QHBoxLayout(recorderRow);
    recorderLayout->setContentsMargins(0, 0, 0, 0);
    recorderLayout->addWidget(new QLabel("Регистратор:"));
    recorderLayout->addWidget(recorder_, 1);
    recorderRow->setVisible(benches_.size() > 1);
    connect(recorder_, &QComboBox::currentIndexChanged, this, &CalibratorWindow::ShowRecorder);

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
    left->addWidget(autoPlay_);
    left->addWidget(noise_);

    auto* right = new QVBoxLayout;
    right->addWidget(recorderRow);
    right->addWidget(MakeErrors());
    right->addWidget(state);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    // Giving the layout `this` makes the window the parent of the widgets created above without
    // one, so Qt deletes them together with it.
    auto* top = new QVBoxLayout(this);
    top->addLayout(columns);
    top->addWidget(reply_);

    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CalibratorWindow::Refresh);
    timer->start(kRefreshMs);
    // Has to follow MakeErrors, which creates the fields filled here. It ends in Refresh, so the
    // status labels have text before the first timer tick.
    ShowRecorder(0);
}

// Qt reports -1 when a combo box has no current item. The range check keeps `current_` a valid
// index, on which Current() relies without checking.
void CalibratorWindow::ShowRecorder(int index) {
    if (index < 0 || index >= static_cast<int>(benches_.size())) {
        return;
    }
    current_ = index;
    // The three values are copied out in one With call, and the widgets are touched only after it
    // has returned.
    const auto [errors, autoPlay, noise] = Current().With([](Bench& b) {
        return std::make_tuple(b.measuring.Errors(), b.recorder.AutoPlay(), b.measuring.Noise());
    });
    // Shows the recorder's own values without sending them back as commands.
    for (std::size_t i = 0; i < errorFields_.size(); ++i) {
        // setValue emits valueChanged. Unblocked, choosing a recorder would send it the value
        // rounded to the field's decimals, and a harmonic field would overwrite all orders of its
        // phase with the first.
        const QSignalBlocker quiet(errorFields_[i]);
        errorFields_[i]->setValue(kErrorFields[i].value(errors));
    }
    // Both remaining blockers last until the function returns, past Refresh, which changes labels
    // only.
    const QSignalBlocker quietAutoPlay(autoPlay_);
    autoPlay_->setChecked(autoPlay);
    const QSignalBlocker quietNoise(noise_);
    noise_->setChecked(noise);
    Refresh();
}

// Appends the spin boxes in the order of kErrorFields, since ShowRecorder pairs the two by index.
// A second call would make errorFields_ longer than the table.
QWidget* CalibratorWindow::MakeErrors() {
    auto* box = new QGroupBox("Погрешности регистратора");
    auto* form = new QFormLayout(box);
    for (const ErrorField& field : kErrorFields) {
        auto* spin = new QDoubleSpinBox;
        spin->setObjectName(field.command);
        // A spin box clamps what it is given, so a value beyond these limits is displayed as the
        // limit.
        spin->setRange(-1000, 1000);
        spin->setDecimals(field.decimals);
        spin->setSingleStep(field.step);
        const QString command = field.command;
        // Setting K0U to 0.5 sends "error k0u 0.5". Ten significant digits are enough for these
        // fields: 999.999 needs six, and 0.001 is still written without an exponent.
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this, command](double value) {
            // QString::number writes a point whatever the locale, as the control language wants.
            Send(command + " " + QString::number(value, 'g', 10));
        });
        form->addRow(field.label, spin);
        errorFields_.push_back(spin);
    }
    return box;
}

void CalibratorWindow::ShowOutput() {
    const auto [out, event] = Current().With(
        [](Bench& b) { return std::make_pair(b.calibrator.Output(), b.calibrator.Event()); });
    QString text = QString::asprintf("U: %.2f / %.2f / %.2f В\nφ: %g / %g / %g°\nf: %.3f Гц",
                                     out.volts[0], out.volts[1], out.volts[2], out.degrees[0],
                                     out.degrees[1], out.degrees[2], out.frequency);
    // A signal without an event stops at the three lines above. A dip to 110 V for 500 ms adds
    // "Провал до: 110.00 В, 500 мс".
    if (event) {
        const bool dip = event->kind == VoltageEvent::Kind::Dip;
        text += QString::asprintf("\n%s: %.2f В, %g мс", dip ? "Провал до" : "Перенапряжение до",
                                  event->volts, event->durationMs);
    }
    output_->setText(text);
}

// `current_` counts from 0 and the commands from 1: with the second of two recorders chosen,
// "error dip 5" goes out as "recorder 2 error dip 5".
void CalibratorWindow::Send(const QString& command) {
    // The signal is the calibrator's whoever sends it; the rest goes to the chosen recorder.
    const QString addressed =
        benches_.size() > 1 ? QString("recorder %1 ").arg(current_ + 1) + command : command;
    // Executed before Refresh, so the labels show the state after the command without waiting for
    // the timer.
    reply_->setText(QString::fromStdString(commands_.Execute(addressed.toStdString()).text));
    Refresh();
}

void CalibratorWindow::Refresh() {
    const auto [status, last] =
        Current().With([](Bench& b) { return std::make_pair(b.recorder.Status(), b.lastRequest); });
    const tesmar::LocalTime t = TimeFromSecondsSince2000(status.clockSeconds);
    mode_->setText(ModeText(status.mode) + (status.busy ? ", занят" : ""));
    loggedIn_->setText(status.loggedIn ? "да" : "нет");
    clock_->setText(QString::asprintf("%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year,
                                      t.hour, t.minute, t.second));
    // `recordingStart` is used only while a recording runs; the event count is shown either way.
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
