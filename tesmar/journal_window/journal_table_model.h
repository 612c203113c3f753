#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "tesmar/journal/journal.h"

namespace tesmar {

// Journal entries as the rows of a table, one column per EntryColumn.
class JournalTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetEntries(std::vector<JournalEntry> entries);
    const JournalEntry& EntryAt(int row) const { return entries_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<JournalEntry> entries_;
};

}  // namespace tesmar
