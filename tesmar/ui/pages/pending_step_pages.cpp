/*
 * Builds the clock, triangle and star pages as layouts whose action buttons are disabled.
 * NewPendingStepPage picks a title, a picture and a fill function by wizard index; NewPage makes
 * the page and its frame and passes the frame's content and side areas to that function. The fill
 * functions add controls without connecting any signals, so the pages hold no state beyond what
 * their widgets show. The signal lists get their labels from the signal programme.
 */
#include "tesmar/ui/pages/pending_step_pages.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "tesmar/core/wizard_navigation.h"
#include "tesmar/measure/signal_programme.h"
#include "tesmar/resources/artwork.h"
#include "tesmar/ui/pages/wrapped_label.h"
#include "tesmar/ui/widgets/warning_text.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"
#include "tesmar/ui/wizard_page.h"

namespace tesmar {

namespace {

// Shared by the fill functions, so the buttons that would start work on the recorder are disabled
// in one place.
QPushButton* PendingButton(const char* text, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setEnabled(false);
    return button;
}

// The connection diagrams of the calibrator pages are not drawn yet; the box stays empty.
constexpr const char* kNoDiagramYet = "";

// A page whose measurement runs are not there yet; its signal list, if it has one, only goes
// back to the first item when another recorder is connected.
class PendingStepPage : public WizardPage {
public:
    void ResetSignalStates() override {
        // findChild searches the whole widget tree below the page, so it reaches the list inside
        // the frame's side area. The clock page has no such list, gets null and is left alone.
        if (auto* list = findChild<QListWidget*>()) {
            list->setCurrentRow(0);
        }
    }
};

// A page built from its frame; `fill` adds the page's own controls.
template <typename Fill>
WizardPage* NewPage(const char* title, const char* picture, Fill fill) {
    // The page is created without a parent, so it belongs to the caller until it is given one. The
    // widgets made below are its descendants and are deleted with it.
    auto* page = new PendingStepPage;
    auto* frame = new WizardPageFrame(QString::fromUtf8(title), {QString::fromUtf8(picture)}, page);
    (new QVBoxLayout(page))->addWidget(frame);
    // The frame is already in the page's layout here, so fill only has to add controls to the two
    // areas. FillClock ignores the side area, while the other two put their signal list there.
    fill(page, frame->ContentArea(), frame->SideArea());
    return page;
}

void FillClock(QWidget* page, QVBoxLayout* content, QVBoxLayout*) {
    auto* group = new QGroupBox(QStringLiteral("Текущее время и дата"), page);
    auto* times = new QGridLayout(group);
    for (const char* text : {"регистратора", "компьютера"}) {
        auto* field = new QLineEdit(group);
        field->setReadOnly(true);
        // Placing the label at rowCount() opens a new row and raises the count by one, so the
        // field joins it at rowCount() - 1. A label put in row 2 makes the count 3, and the field
        // goes to row 2 as well. The label must therefore be added first.
        times->addWidget(NewWrappedLabel(text, group), times->rowCount(), 0);
        times->addWidget(field, times->rowCount() - 1, 1);
    }
    content->addWidget(group);
    auto* change = new QGroupBox(page);
    auto* changeLayout = new QVBoxLayout(change);
    // Radio buttons exclude each other within one parent. The separate group boxes keep this
    // choice, whether to change the time, independent of the next one, how to change it; with a
    // common parent, checking sync below would uncheck keep.
    changeLayout->addWidget(new QRadioButton(QStringLiteral("Изменить"), change));
    auto* keep = new QRadioButton(QStringLiteral("Оставить без изменений"), change);
    keep->setChecked(true);
    changeLayout->addWidget(keep);
    content->addWidget(change);
    auto* how = new QGroupBox(page);
    auto* howLayout = new QGridLayout(how);
    auto* sync = new QRadioButton(QStringLiteral("Синхронизировать с временем компьютера"), how);
    sync->setChecked(true);
    howLayout->addWidget(sync, 0, 0, 1, 2);
    howLayout->addWidget(new QRadioButton(QStringLiteral("Ввести вручную"), how), 1, 0, 1, 2);
    howLayout->addWidget(NewWrappedLabel("Время:", how), 2, 0);
    howLayout->addWidget(new QTimeEdit(how), 2, 1);
    howLayout->addWidget(NewWrappedLabel("Дата:", how), 3, 0);
    howLayout->addWidget(new QDateEdit(how), 3, 1);
    content->addWidget(how);
    content->addWidget(PendingButton("Применить", page), 0, Qt::AlignRight);
    content->addStretch(1);
}

// The signal list of a measurement page, every signal not yet tested.
QListWidget* SignalList(SignalPage signalPage, int count, QWidget* parent) {
    auto* list = new QListWidget(parent);
    // The list row equals the item number given to SignalAt, so row 0 is the page's first signal.
    // count must not exceed the number of signals the programme has for that page.
    for (int item = 0; item < count; ++item) {
        list->addItem(QString::fromStdString(SignalLabel(SignalAt(signalPage, item))));
    }
    list->setCurrentRow(0);
    return list;
}

void FillTriangle(QWidget* page, QVBoxLayout* content, QVBoxLayout* side) {
    content->addWidget(
        NewWrappedLabel("1. Подключите калибратор к регистратору по схеме \"треугольник\".", page));
    content->addWidget(
        NewWrappedLabel("2. Задайте в калибраторе параметры выходного сигнала и подайте "
                        "сигнал на входы регистратора:",
                        page));
    // The stretch factor gives the text area the spare height, so the instructions stay at the top
    // and the start row at the bottom.
    content->addWidget(new QTextBrowser(page), 1);
    auto* start = new QHBoxLayout;
    start->addWidget(NewWrappedLabel("3. Для вычисления погрешности нажмите", page), 1);
    start->addWidget(PendingButton("Пуск", page));
    content->addLayout(start);
    // Six signals, at items 0 to 5, belong to the triangle page; the star page asks for twelve, at
    // items 0 to 11.
    side->addWidget(SignalList(SignalPage::Triangle, 6, page));
}

void FillStar(QWidget* page, QVBoxLayout* content, QVBoxLayout* side) {
    // The reset comes before connecting the calibrator and is the one instruction drawn in the
    // warning colour. It also shifts the numbering, so starting the calculation is step 4 here and
    // step 3 on the triangle page.
    auto* reset = NewWrappedLabel("1. Включите механический сброс калибратора.", page);
    ApplyWarningColour(reset);
    content->addWidget(reset);
    content->addWidget(
        NewWrappedLabel("2. Подключите калибратор к регистратору по схеме \"звезда\".", page));
    content->addWidget(
        NewWrappedLabel("3. Задайте в калибраторе параметры выходного сигнала и подайте "
                        "сигнал на входы регистратора:",
                        page));
    content->addWidget(new QTextBrowser(page), 1);
    auto* start = new QHBoxLayout;
    start->addWidget(NewWrappedLabel("4. Для вычисления погрешности нажмите", page), 1);
    start->addWidget(PendingButton("Пуск", page));
    content->addLayout(start);
    side->addWidget(SignalList(SignalPage::Star, 12, page));
}

}  // namespace

// The result is a new page without a parent, which the caller has to take over. Any index other
// than the three cases gives null, so the caller must test for it before using the page.
WizardPage* NewPendingStepPage(int index) {
    switch (index) {
        case kClockPage:
            return NewPage("Установка времени и даты", artwork::kClockPicture, FillClock);
        case kTrianglePage:
            return NewPage(
                "Проверка диапазонов и определение погрешности регистратора при его "
                "подключении по схеме \"треугольник\"",
                artwork::kTriangleDiagram, FillTriangle);
        case kStarPage:
            return NewPage(
                "Проверка диапазонов и определение погрешности регистратора при его "
                "подключении по схеме \"звезда\"",
                artwork::kStarDiagram, FillStar);
        default:
            return nullptr;
    }
}

}  // namespace tesmar
