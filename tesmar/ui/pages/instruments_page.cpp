/*
 * Lets the operator fill a table of instruments through three editable drop-downs that act on the
 * current row. Selecting a row runs RowSelected, which makes it current in table_ and loads its
 * cells into the fields; typing or picking an offer runs Edit, which updates table_, keeps
 * progress and refreshes the cell in list_. The offers for names and last checks are read in the
 * constructor and saved in the destructor. Rows of table_ and list_ are matched by index, so both
 * must keep the same order.
 */
#include "tesmar/ui/pages/instruments_page.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "tesmar/checks/instrument_history.h"
#include "tesmar/resources/artwork.h"
#include "tesmar/ui/pages/wrapped_label.h"
#include "tesmar/ui/widgets/drop_down.h"
#include "tesmar/ui/widgets/eliding_header.h"
#include "tesmar/ui/widgets/wizard_page_frame.h"

namespace tesmar {

namespace {

// Long remembered texts scroll in the field rather than widen it; its list opens wider instead.
constexpr int kFieldCharacters = 12;

QComboBox* NewField(const std::vector<std::string>& offered, QWidget* parent) {
    auto* field = new QComboBox(parent);
    field->setEditable(true);
    field->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    field->setMinimumContentsLength(kFieldCharacters);
    field->view()->setTextElideMode(Qt::ElideRight);
    LimitDropDown(field);
    // Typed texts belong to the table, not to the list of offers.
    field->setInsertPolicy(QComboBox::NoInsert);
    for (const auto& text : offered) {
        field->addItem(QString::fromStdString(text));
    }
    WidenDropDown(field);
    // Qt makes the first item current when items are added to an empty combo box; index -1 undoes
    // that, so the field starts blank rather than showing the first offer.
    field->setCurrentIndex(-1);
    return field;
}

// A text longer than the field shows its beginning, as the operator reads it.
void ShowTextStart(QComboBox* field) {
    field->lineEdit()->setCursorPosition(0);
}

}  // namespace

CPage11::CPage11(WizardContext& context, QWidget* parent)
    : WizardPage(parent),
      context_(context),
      table_(context.results.instruments),
      names_(ReadHistory(context.profile, InstrumentHistory::Names)),
      lastChecks_(ReadHistory(context.profile, InstrumentHistory::LastChecks)),
      list_(new QTreeWidget(this)) {
    // fields_[i] edits table column i + 1, because column 0 has no field: the interval field is
    // fields_[2] and edits column 3. RowSelected maps back with column - 1, so this order, the
    // labels and kColumns must change together.
    fields_ = {NewField(names_, this), NewField(lastChecks_, this),
               NewField({kDefaultInterval}, this)};
    const char* objectNames[] = {"name", "lastCheck", "interval"};
    const char* labels[] = {"Наименование , тип и заводской номер",
                            "Дата последней поверки, номер свидетельства",
                            "Межповерочный интервал"};
    auto* form = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        QComboBox* field = fields_[static_cast<std::size_t>(i)];
        field->setObjectName(QString::fromUtf8(objectNames[i]));
        form->addWidget(NewWrappedLabel(labels[i], this), i, 0);
        form->addWidget(field, i, 1);
        const int column = i + 1;
        // textEdited reports typing but not setEditText, so filling the fields in RowSelected does
        // not come back as an edit. Picking an offer from the list is not typing either, hence the
        // separate textActivated connection below.
        connect(field->lineEdit(), &QLineEdit::textEdited, this,
                [this, column](const QString& text) { Edit(column, text); });
        connect(field, &QComboBox::textActivated, this, [this, field, column](const QString& text) {
            ShowTextStart(field);
            Edit(column, text);
        });
    }
    form->setColumnStretch(1, 1);

    list_->setObjectName(QStringLiteral("instruments"));
    list_->setHeader(new ElidingHeader(list_));
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAllColumnsShowFocus(true);
    QStringList headers;
    for (const char* header : kInstrumentHeaders) {
        headers << QString::fromUtf8(header);
    }
    list_->setHeaderLabels(headers);
    list_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list_->header()->setStretchLastSection(false);
    for (int row = 0; row < kInstrumentRows; ++row) {
        QStringList cells;
        for (int column = 0; column < InstrumentsTable::kColumns; ++column) {
            cells << QString::fromStdString(table_.Cell(row, column));
        }
        list_->addTopLevelItem(new QTreeWidgetItem(cells));
    }
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &CPage11::RowSelected);
    // Selecting the first row after the connection is made runs RowSelected, which fills the
    // fields, so they must exist by now.
    list_->setCurrentItem(list_->topLevelItem(0));

    auto* frame = new WizardPageFrame(QStringLiteral("Использовавшиеся средства поверки"),
                                      {QString::fromUtf8(artwork::kInstrumentsPicture)}, this);
    frame->ContentArea()->addLayout(form);
    frame->ContentArea()->addStretch(1);
    frame->BottomArea()->addWidget(list_);
    (new QVBoxLayout(this))->addWidget(frame);
}

// The body runs before the members are destroyed, so both histories and table_ are still intact
// here. The profile in context_ must outlive the page.
CPage11::~CPage11() {
    SaveHistory(context_.profile, InstrumentHistory::Names, names_, table_);
    SaveHistory(context_.profile, InstrumentHistory::LastChecks, lastChecks_, table_);
}

void CPage11::showEvent(QShowEvent* event) {
    WizardPage::showEvent(event);
    // The widths follow the list's width as first shown and then stay as the operator sets them.
    if (!widthsSet_) {
        widthsSet_ = true;
        // The viewport gets its real width from the layout, so the constructor would be too early
        // for this.
        const auto widths = InstrumentColumnWidths(list_->viewport()->width());
        for (int column = 0; column < InstrumentsTable::kColumns; ++column) {
            list_->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
        }
    }
}

void CPage11::RowSelected() {
    const auto selected = list_->selectedItems();
    if (selected.isEmpty()) {
        return;  // a row losing its selection keeps the mark
    }
    const int row = list_->indexOfTopLevelItem(selected.front());
    // The row becomes current before the fields change, so that later edits land in the row the
    // fields show.
    table_.SetCurrentRow(row);
    for (int column = 1; column < InstrumentsTable::kColumns; ++column) {
        QComboBox* field = fields_[static_cast<std::size_t>(column - 1)];
        field->setEditText(QString::fromStdString(table_.Cell(row, column)));
        ShowTextStart(field);
    }
}

void CPage11::Edit(int column, const QString& text) {
    // The target row is the one table_ holds as current, not the list's selection, so an edit
    // still has a row when nothing is selected. Typing an interval while the third row is current
    // changes row 2, column 3, in table_ and in list_.
    table_.EditCurrentRow(column, text.toStdString());
    context_.KeepProgress();
    if (QTreeWidgetItem* item = list_->topLevelItem(table_.CurrentRow())) {
        item->setText(column, text);
    }
}

}  // namespace tesmar
