/*
 * Builds the page where the operator picks air temperature and humidity, and has them checked when
 * the wizard moves on. The constructor preselects both lists from the stored results, and
 * OnWizardNext writes the chosen texts back before CheckClimate judges them. Report then shows the
 * message and gives the verdict.
 */
#include "tesmar/ui/pages/climate_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "tesmar/resources/artwork.h"
#include "tesmar/ui/pages/check_report.h"
#include "tesmar/ui/widgets/drop_down.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"

namespace tesmar {

namespace {

// A drop-down list of the whole numbers first..last; only listed values can be chosen.
QComboBox* NewNumberList(int first, int last, const std::string& selected, QWidget* parent) {
    auto* list = new QComboBox(parent);
    LimitDropDown(list);
    // Both ends are listed: 0 to 50 gives 51 entries.
    for (int n = first; n <= last; ++n) {
        list->addItem(QString::number(n));
    }
    // A text not in the list leaves the first entry selected: with 0 to 50, "22" selects 22, while
    // "60" leaves 0.
    list->setCurrentText(QString::fromStdString(selected));
    return list;
}

}  // namespace

// The lists reach beyond the 15-25 °C and 30-80 % of the note, so a reading outside those limits
// can still be entered and judged.
CPage1::CPage1(WizardContext& context, QWidget* parent)
    : WizardPage(parent),
      context_(context),
      temperature_(NewNumberList(0, 50, context.results.temperature, this)),
      humidity_(NewNumberList(0, 100, context.results.humidity, this)) {
    temperature_->setObjectName(QStringLiteral("temperature"));
    humidity_->setObjectName(QStringLiteral("humidity"));
    auto* frame = new WizardPageFrame(QStringLiteral("Климатические условия"),
                                      {QString::fromUtf8(artwork::kClimatePicture)}, this);

    auto* note = new QGroupBox(this);
    auto* noteText = new QLabel(
        QStringLiteral("Внимание!   Поверка должна производиться при температуре 15-25°С и "
                       "относительной влажности 30-80% после выдерживания прибора не менее "
                       "четырех часов в указанных условиях."),
        note);
    noteText->setWordWrap(true);
    (new QVBoxLayout(note))->addWidget(noteText);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("температура окружающего воздуха"), this), 0, 0);
    grid->addWidget(temperature_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("°С"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("относительная влажность воздуха"), this), 1, 0);
    grid->addWidget(humidity_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 1, 2);
    // Column 3 is empty and takes the spare width, which keeps names, lists and units close
    // together.
    grid->setColumnStretch(3, 1);

    auto* content = frame->ContentArea();
    content->addWidget(note);
    content->addWidget(new QLabel(QStringLiteral("Измерьте и введите:"), this));
    content->addLayout(grid);
    content->addStretch(1);
    (new QVBoxLayout(this))->addWidget(frame);
}

NextVerdict CPage1::OnWizardNext() {
    // Stored first, since CheckClimate is given the results and not the lists.
    context_.results.temperature = temperature_->currentText().toStdString();
    context_.results.humidity = humidity_->currentText().toStdString();
    // No fields are passed, so Report moves no focus here.
    return Report(CheckClimate(context_.results), context_.prompts);
}

}  // namespace tesmar
