#include "tesmar/ui/pages/pending_step_pages.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "tesmar/core/wizard_navigation.h"
#include "tesmar/measure/signal_programme.h"
#include "tesmar/ui/pages/wrapped_label.h"
#include "tesmar/ui/widgets/warning_text.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"
#include "tesmar/ui/wizard_page.h"

namespace tesmar {

namespace {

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
        if (auto* list = findChild<QListWidget*>()) {
            list->setCurrentRow(0);
        }
    }
};

// A page built from its frame; `fill` adds the page's own controls.
template <typename Fill>
WizardPage* NewPage(const char* title, const char* picture, Fill fill) {
    auto* page = new PendingStepPage;
    auto* frame = new WizardPageFrame(QString::fromUtf8(title), {QString::fromUtf8(picture)}, page);
    (new QVBoxLayout(page))->addWidget(frame);
    fill(page, frame->ContentArea(), frame->SideArea());
    return page;
}

// The signal list of a measurement page, every signal not yet tested.
QListWidget* SignalList(SignalPage signalPage, int count, QWidget* parent) {
    auto* list = new QListWidget(parent);
    for (int item = 0; item < count; ++item) {
        list->addItem(QString::fromStdString(SignalLabel(SignalAt(signalPage, item))));
    }
    list->setCurrentRow(0);
    return list;
}

void FillDips(QWidget* page, QVBoxLayout* content, QVBoxLayout* side) {
    content->addWidget(NewWrappedLabel("1. Подключите регистратор, как показано на схеме.", page));
    content->addWidget(
        NewWrappedLabel("2. Задайте в калибраторе напряжение 220 В  50 Гц.  Установивите в "
                        "калибраторе проверочный сигнал:",
                        page));
    content->addWidget(new QTextBrowser(page), 1);
    content->addWidget(
        NewWrappedLabel("3. Выдайте с калибратора напряжение сигнала (220В/50Гц)", page));
    const std::pair<const char*, const char*> steps[] = {
        {"4. Нажмите кнопку                        --->", "Запуск"},
        {"5. Выдайте поверочный сигнал и дождитесь его окончания", nullptr},
        {"6. Нажмите кнопку                        --->", "Считать"},
    };
    for (const auto& [text, button] : steps) {
        auto* row = new QHBoxLayout;
        row->addWidget(NewWrappedLabel(text, page), 1);
        if (button) {
            row->addWidget(PendingButton(button, page));
        }
        content->addLayout(row);
    }
    side->addWidget(SignalList(SignalPage::Dips, 8, page));
}

}  // namespace

WizardPage* NewPendingStepPage(int index) {
    switch (index) {
        default:
            return NewPage(
                "Проверка диапазонов и измерение погрешности регистратора при "
                "вычислении провалов и перенапряжений",
                kNoDiagramYet, FillDips);
    }
}

}  // namespace tesmar
