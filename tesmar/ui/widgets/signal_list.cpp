/*
 * Fills a list with one row per signal of a page and keeps each row's state in the item itself,
 * next to the icon that shows it. ShowStates copies the states from the table into the rows, and
 * double-clicks are then judged by the stored copy. Row numbers are turned into signal indexes
 * through SignalOf before they leave in a signal.
 */
#include "tesmar/ui/widgets/signal_list.h"

#include <QIcon>
#include <QStyledItemDelegate>
#include <algorithm>

#include "tesmar/resources/artwork.h"

namespace tesmar {

namespace {

// SetState writes this role together with the icon, so what State() reads matches what the row
// displays.
constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kImageSize = 16;

QIcon StateImage(SignalState state) {
    switch (state) {
        case SignalState::Passed:
            return QIcon(QString::fromLatin1(artwork::kSignalPassed));
        case SignalState::Failed:
            return QIcon(QString::fromLatin1(artwork::kSignalFailed));
        case SignalState::NotTested:
            break;
    }
    // NotTested ends up here, as would a value outside the enumeration.
    return QIcon(QString::fromLatin1(artwork::kSignalNotTested));
}

// Rows no taller than the state image or the text need, so the star page's twelve signals fit
// under the diagram.
class CompactRows final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(kImageSize, option.fontMetrics.height()));
        return size;
    }
};

}  // namespace

SignalList::SignalList(SignalPage page, QWidget* parent) : QListWidget(parent), page_(page) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize({kImageSize, kImageSize});
    // The view does not take ownership of a delegate; the list as parent deletes it.
    setItemDelegate(new CompactRows(this));
    setUniformItemSizes(true);
    for (int item = 0; item < ItemCountOn(page); ++item) {
        addItem(QString::fromStdString(SignalLabel(SignalOf(item))));
        SetState(item, SignalState::NotTested);
    }
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when no item is current, which has no signal to report.
        if (row >= 0) {
            emit signalChosen(SignalOf(row));
        }
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = this->row(item);
        if (State(row) != SignalState::NotTested) {
            emit testedSignalOpened(SignalOf(row));
        }
    });
    // The signalChosen this causes is emitted before any outside code can connect, so an owner has
    // to read CurrentSignal() for the initial selection.
    setCurrentRow(0);
}

SignalState SignalList::State(int item) const {
    const QListWidgetItem* entry = this->item(item);
    return entry ? static_cast<SignalState>(entry->data(kStateRole).toInt())
                 : SignalState::NotTested;
}

void SignalList::SetState(int item, SignalState state) {
    if (QListWidgetItem* entry = this->item(item)) {
        entry->setData(kStateRole, static_cast<int>(state));
        entry->setIcon(StateImage(state));
    }
}

void SignalList::ShowStates(const SignalStateTable& states, std::int32_t recorder) {
    for (int item = 0; item < count(); ++item) {
        SetState(item, states.ItemState(page_, item));
    }
    // The same recorder leaves the operator's selection alone. If row 0 is already current,
    // setCurrentRow(0) changes nothing and no signalChosen follows.
    if (recorder != recorder_) {
        recorder_ = recorder;
        setCurrentRow(0);
    }
}

}  // namespace tesmar
