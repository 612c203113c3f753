#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "tesmar/journal/journal.h"

namespace tesmar {

// Journal entries as the rows of a table, one column per EntryColumn, in the operator's language.
class JournalTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void SetEntries(std::vector<JournalEntry> entries);
    const JournalEntry& EntryAt(int row) const { return entries_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // The display text, also as the tool tip (a narrow column still tells all).
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<JournalEntry> entries_;
};

// The due list as rows: due day, serial number, overdue or due, owner, last verification, bench,
// id.
class DueTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 7;

    using QAbstractTableModel::QAbstractTableModel;

    void SetEntries(std::vector<DueEntry> entries, const LocalTime& today);
    const DueEntry& EntryAt(int row) const { return entries_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The cell's text as shown.
    QString Cell(int row, int column) const;
    QString Title(int column) const;

private:
    std::vector<DueEntry> entries_;
    LocalTime today_;
};

// The texts the window shows for an entry's details, in the operator's language.
QString VerdictText(Verdict verdict);
QString KindText(VerificationKind kind);
QString RegistryStateText(RegistryState state);
QString RegistryStatusShown(const RegistryStatus& status);

}  // namespace tesmar
