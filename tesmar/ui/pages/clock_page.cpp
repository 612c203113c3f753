#include "tesmar/ui/pages/clock_page.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <utility>

#include "tesmar/recorder/clock_reading.h"
#include "tesmar/recorder/clock_setting.h"
#include "tesmar/resources/artwork.h"
#include "tesmar/ui/adapters/procedure_runner.h"
#include "tesmar/ui/pages/wrapped_label.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"

namespace tesmar {

namespace {

// The moments the recorder's clock can hold: seconds since 2000 in 32 unsigned bits.
const QDate kFirstRecorderDate(2000, 1, 1);
const QDate kLastRecorderDate(2136, 2, 6);

QLineEdit* TimeField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setReadOnly(true);
    field->setMinimumWidth(
        field->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00  ")) +
        field->textMargins().left() + field->textMargins().right());
    return field;
}

// A pair of radio buttons exclusive to each other only.
void Pair(QRadioButton* first, QRadioButton* second) {
    auto* group = new QButtonGroup(first->parent());
    group->addButton(first);
    group->addButton(second);
}

}  // namespace

CPage7::CPage7(WizardContext& context, QWidget* parent)
    : WizardPage(parent),
      context_(context),
      runner_(new ProcedureRunner(context.clock, this)),
      refreshRunner_(new ProcedureRunner(context.clock, this)),
      reading_(std::make_unique<ClockReading>(*context.recorder, context.clock, context.record)) {
    auto* frame = new WizardPageFrame(QStringLiteral("Установка времени и даты"),
                                      {QString::fromUtf8(artwork::kClockPicture)}, this);

    auto* now = new QGroupBox(QStringLiteral("Текущее время и дата"), this);
    recorderTime_ = TimeField(now);
    computerTime_ = TimeField(now);
    auto* times = new QGridLayout(now);
    times->addWidget(NewWrappedLabel("регистратора", now), 0, 0);
    times->addWidget(recorderTime_, 0, 1);
    times->addWidget(NewWrappedLabel("компьютера", now), 1, 0);
    times->addWidget(computerTime_, 1, 1);
    times->setColumnStretch(1, 1);

    auto* whether = new QGroupBox(this);
    change_ = new QRadioButton(QStringLiteral("Изменить"), whether);
    keep_ = new QRadioButton(QStringLiteral("Оставить без изменений"), whether);
    Pair(change_, keep_);
    auto* whetherLayout = new QHBoxLayout(whether);
    whetherLayout->addWidget(change_);
    whetherLayout->addWidget(keep_);

    auto* how = new QGroupBox(this);
    sync_ = new QRadioButton(QStringLiteral("Синхронизировать с временем компьютера"), how);
    manual_ = new QRadioButton(QStringLiteral("Ввести вручную"), how);
    Pair(sync_, manual_);
    // Russian dates whatever the desktop's locale: the operator reads the protocol's language.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    time_ = new QTimeEdit(how);
    time_->setLocale(russian);
    time_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    time_->setAlignment(Qt::AlignRight);
    date_ = new QDateEdit(how);
    date_->setLocale(russian);
    date_->setDisplayFormat(russian.dateFormat(QLocale::ShortFormat));
    date_->setAlignment(Qt::AlignRight);
    date_->setDateRange(kFirstRecorderDate, kLastRecorderDate);
    auto* howLayout = new QGridLayout(how);
    howLayout->addWidget(sync_, 0, 0, 1, 3);
    howLayout->addWidget(manual_, 1, 0, 1, 3);
    howLayout->addWidget(NewWrappedLabel("Время:", how), 2, 0);
    howLayout->addWidget(time_, 2, 1);
    howLayout->addWidget(NewWrappedLabel("Дата:", how), 3, 0);
    howLayout->addWidget(date_, 3, 1);
    howLayout->setColumnStretch(2, 1);

    apply_ = new QPushButton(QStringLiteral("Применить"), this);
    // The style's own hint leaves no margin around a word this long.
    const QStyle* style = apply_->style();
    apply_->setMinimumWidth(
        apply_->fontMetrics().horizontalAdvance(apply_->text()) +
        2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, apply_) +
             style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, apply_)));

    // One above the other: side by side the long choice texts would not fit the page.
    QVBoxLayout* content = frame->ContentArea();
    content->addWidget(now);
    content->addWidget(whether);
    content->addWidget(how);
    content->addWidget(apply_, 0, Qt::AlignRight);
    content->addStretch(1);
    (new QVBoxLayout(this))->addWidget(frame);

    // Every control stays enabled until the operator picks one of the four choices.
    keep_->setChecked(true);
    sync_->setChecked(true);
    for (QRadioButton* button : {change_, keep_, sync_, manual_}) {
        connect(button, &QRadioButton::clicked, this, &CPage7::UpdateEnabling);
    }
    connect(apply_, &QPushButton::clicked, this, &CPage7::Apply);
    refresh_.setInterval(context_.clock.TimerInterval(kRefreshInterval));
    connect(&refresh_, &QTimer::timeout, this, &CPage7::Refresh);
    connect(runner_, &ProcedureRunner::finished, this, &CPage7::ApplyFinished);
    connect(refreshRunner_, &ProcedureRunner::finished, this, &CPage7::RefreshFinished);
    TrackExchanges(*runner_);
    TrackExchanges(*refreshRunner_, true);
}

CPage7::~CPage7() = default;

void CPage7::OnSetActive() {
    const LocalTime now = context_.clock.Now();
    time_->setTime(QTime(now.hour, now.minute, now.second));
    date_->setDate(QDate(now.year, now.month, now.day));
    refreshing_ = true;
    refresh_.start();
}

void CPage7::OnKillActive() {
    refreshing_ = false;
    applyAfterRead_ = false;
    refresh_.stop();
    refreshRunner_->Cancel();
}

bool CPage7::Applying() const {
    return runner_->Running() || applyAfterRead_;
}

void CPage7::Refresh() {
    // Stopped while the recorder answers, so that a slow reply or a message box does not let
    // ticks pile up behind it.
    refresh_.stop();
    if (Applying() || refreshRunner_->Running()) {
        return;
    }
    refreshRunner_->Run(*reading_);
}

void CPage7::RefreshFinished(bool succeeded) {
    if (std::exchange(applyAfterRead_, false)) {
        Apply();
        return;
    }
    const auto& texts = reading_->Texts();
    if (!succeeded || !texts) {
        refreshing_ = false;
        return;
    }
    recorderTime_->setText(QString::fromStdString(texts->recorder));
    computerTime_->setText(QString::fromStdString(texts->computer));
    if (refreshing_ && !Applying()) {
        refresh_.start();
    }
}

void CPage7::UpdateEnabling() {
    const bool change = change_->isChecked();
    const bool manual = manual_->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(sync_), static_cast<QWidget*>(manual_),
                             static_cast<QWidget*>(apply_)}) {
        control->setEnabled(change);
    }
    time_->setEnabled(change && manual);
    date_->setEnabled(change && manual);
}

void CPage7::Apply() {
    if (context_.record.simulator || Applying()) {
        return;
    }
    // Not beside the refresh's exchange: one procedure drives the recorder at a time. The page
    // is not greyed for the refresh, so the press is not lost: the refresh stops at its answer
    // and the setting follows.
    if (refreshRunner_->Running()) {
        applyAfterRead_ = true;
        refreshRunner_->Cancel();
        return;
    }
    std::optional<LocalTime> manual;
    if (!sync_->isChecked()) {
        const QDate d = date_->date();
        const QTime t = time_->time();
        manual = LocalTime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
    }
    setting_ = std::make_unique<ClockSetting>(*context_.recorder, context_.clock, manual);
    // The refresh would read the clock between the mode steps, while the recorder answers busy.
    refresh_.stop();
    runner_->Run(*setting_);
}

void CPage7::ApplyFinished() {
    if (refreshing_) {
        refresh_.start();
    }
}

}  // namespace tesmar
