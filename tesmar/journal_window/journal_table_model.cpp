/*
 * Feeds two read-only tables, the journal's entries and the due list, from vectors handed over
 * whole. SetEntries swaps the vector inside a model reset, after which the views ask for counts,
 * titles and cells again. The due table's cells and titles are also open to direct calls, so that
 * an export or a printout carries the same texts as the screen. The fixed texts are marked where
 * they stand and translated when asked for.
 */
#include "tesmar/journal_window/journal_table_model.h"

#include <QCoreApplication>
#include <array>

#include "tesmar/journal_tools/entry_columns.h"
#include "tesmar/journal_tools/journal_texts.h"

namespace tesmar {

namespace {

// Must equal the literal in the QT_TRANSLATE_NOOP marks: the texts are collected under that
// context and looked up by this one, and a mismatch would leave them untranslated.
constexpr const char* kContext = "JournalTexts";

// Gives the source text back when no installed translator knows it, so Russian needs no catalogue.
QString Translated(const char* text) {
    return QCoreApplication::translate(kContext, text);
}

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Indexed by the section number, which data() casts to EntryColumn, so the titles must keep the
// order of its enumerators. A title left out would still compile and leave a null pointer at the
// end.
constexpr std::array<const char*, kEntryColumnCount> kEntryTitles{
    QT_TRANSLATE_NOOP("JournalTexts", "Поверка"),
    QT_TRANSLATE_NOOP("JournalTexts", "Заводской номер"),
    QT_TRANSLATE_NOOP("JournalTexts", "Вид"),
    QT_TRANSLATE_NOOP("JournalTexts", "Заключение"),
    QT_TRANSLATE_NOOP("JournalTexts", "Стенд"),
    QT_TRANSLATE_NOOP("JournalTexts", "Прогон/место"),
    QT_TRANSLATE_NOOP("JournalTexts", "Пользователь"),
    QT_TRANSLATE_NOOP("JournalTexts", "Поверитель"),
    QT_TRANSLATE_NOOP("JournalTexts", "Владелец"),
    QT_TRANSLATE_NOOP("JournalTexts", "Наклейка"),
    QT_TRANSLATE_NOOP("JournalTexts", "Реестр"),
    QT_TRANSLATE_NOOP("JournalTexts", "Код записи"),
};

// Must keep the order of the cases in DueTableModel::Cell. The id has to stay last, as the
// printout leaves off the last column.
constexpr std::array<const char*, DueTableModel::kColumns> kDueTitles{
    QT_TRANSLATE_NOOP("JournalTexts", "Срок"),
    QT_TRANSLATE_NOOP("JournalTexts", "Заводской номер"),
    QT_TRANSLATE_NOOP("JournalTexts", "Состояние"),
    QT_TRANSLATE_NOOP("JournalTexts", "Владелец"),
    QT_TRANSLATE_NOOP("JournalTexts", "Последняя поверка"),
    QT_TRANSLATE_NOOP("JournalTexts", "Стенд"),
    QT_TRANSLATE_NOOP("JournalTexts", "Код записи"),
};

}  // namespace

QString VerdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Passed:
            return Translated(QT_TRANSLATE_NOOP("JournalTexts", "пригоден"));
        case Verdict::Failed:
            return Translated(QT_TRANSLATE_NOOP("JournalTexts", "не пригоден"));
        case Verdict::NoResult:
            return Translated(QT_TRANSLATE_NOOP("JournalTexts", "без заключения"));
    }
    // Only for a value outside the cases above.
    return {};
}

// Whatever is not Primary reads as periodic.
QString KindText(VerificationKind kind) {
    return kind == VerificationKind::Primary
               ? Translated(QT_TRANSLATE_NOOP("JournalTexts", "первичная"))
               : Translated(QT_TRANSLATE_NOOP("JournalTexts", "периодическая"));
}

QString RegistryStateText(RegistryState state) {
    switch (state) {
        case RegistryState::NotSent:
            return Translated(QT_TRANSLATE_NOOP("JournalTexts", "не передана"));
        case RegistryState::InUploadFile:
            return Translated(QT_TRANSLATE_NOOP("JournalTexts", "в файле выгрузки"));
        case RegistryState::ConfirmedSent:
            return Translated(QT_TRANSLATE_NOOP("JournalTexts", "передана"));
    }
    return {};
}

QString RegistryStatusShown(const RegistryStatus& status) {
    switch (status.state) {
        case RegistryState::NotSent:
            return RegistryStateText(status.state);
        case RegistryState::InUploadFile:
            // Both values go into one arg call, which fills the places in a single pass: a file
            // named "a%2.xml" keeps its "%2" instead of having the date put there.
            return Translated(QT_TRANSLATE_NOOP("JournalTexts", "в %1 от %2"))
                .arg(Utf8(status.uploadFile), Utf8(status.uploadDate));
        case RegistryState::ConfirmedSent:
            return Translated(QT_TRANSLATE_NOOP("JournalTexts", "передана в %1 от %2"))
                .arg(Utf8(status.uploadFile), Utf8(status.uploadDate));
    }
    return {};
}

void JournalTableModel::SetEntries(std::vector<JournalEntry> entries) {
    // The reset makes the views drop their selection, so the window must put it back afterwards.
    // References taken from EntryAt before it are no longer valid.
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

int JournalTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int JournalTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kEntryColumnCount;
}

QVariant JournalTableModel::data(const QModelIndex& index, int role) const {
    // For other roles an empty value lets the view use its own defaults.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    const JournalEntry& entry = EntryAt(index.row());
    // Texts that sort as their values (days, serial numbers) are the command line's.
    switch (static_cast<EntryColumn>(index.column())) {
        case EntryColumn::Kind:
            // The window's proxy sorts and searches by this text, so the words the operator sees
            // are also the ones found.
            return KindText(entry.kind);
        case EntryColumn::Verdict:
            return VerdictText(entry.verdict);
        case EntryColumn::Registry:
            return RegistryStatusShown(entry.registry);
        default:
            return Utf8(EntryCell(entry, static_cast<EntryColumn>(index.column())));
    }
}

QVariant JournalTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The range check keeps the index inside the array of titles; row headers go to the base class
    // as well.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kEntryColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return Translated(kEntryTitles[static_cast<std::size_t>(section)]);
}

void DueTableModel::SetEntries(std::vector<DueEntry> entries, const LocalTime& today) {
    beginResetModel();
    entries_ = std::move(entries);
    // Kept with the list, so that Cell judges what is overdue by the day the list was made for.
    today_ = today;
    endResetModel();
}

int DueTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int DueTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QString DueTableModel::Cell(int row, int column) const {
    const DueEntry& due = EntryAt(row);
    switch (column) {
        case 0:
            return Utf8(DayText(due.dueDate));
        case 1:
            return Utf8(SerialText(due.entry.serialNumber));
        case 2:
            // Days are compared as texts, which sort as the days do. A verification due today is
            // not before today and so is not yet overdue.
            return DayText(due.dueDate) < DayText(today_)
                       ? Translated(QT_TRANSLATE_NOOP("JournalTexts", "просрочена"))
                       : Translated(QT_TRANSLATE_NOOP("JournalTexts", "подходит срок"));
        case 3:
            // An owner not set shows as an empty cell.
            return Utf8(due.entry.owner.value_or(""));
        case 4:
            return Utf8(DayText(due.entry.verifiedAt));
        case 5:
            return Utf8(due.entry.bench);
        case 6:
            return Utf8(due.entry.id);
        default:
            return {};
    }
}

// Does not check its column, unlike Cell: callers must stay within 0 and kColumns - 1.
QString DueTableModel::Title(int column) const {
    return Translated(kDueTitles[static_cast<std::size_t>(column)]);
}

QVariant DueTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    return Cell(index.row(), index.column());
}

QVariant DueTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return Title(section);
}

}  // namespace tesmar
