/*
 * Maps a row and column to a string of the caller's instrument rows. The table holds only a
 * reference to them, so an edit lands there at once and the array must outlive the table. Reads
 * and writes of the text columns both go through Text, which does the range check for them.
 */
#include "tesmar/checks/instruments_table.h"

#include <cstdio>

namespace tesmar {

InstrumentsTable::InstrumentsTable(std::array<InstrumentRow, kInstrumentRows>& rows)
    : rows_(rows) {}

std::string* InstrumentsTable::Text(int row, int column) const {
    if (row < 0 || row >= kInstrumentRows) {
        return nullptr;
    }
    auto& r = rows_[static_cast<std::size_t>(row)];
    switch (column) {
        case kNameColumn:
            return &r.name;
        case kLastCheckColumn:
            return &r.lastCheck;
        case kIntervalColumn:
            return &r.interval;
        default:
            return nullptr;
    }
}

std::string InstrumentsTable::Cell(int row, int column) const {
    if (column == 0 && row >= 0 && row < kInstrumentRows) {
        std::array<char, 8> number{};
        std::snprintf(number.data(), number.size(), "%2d", row + 1);
        return number.data();
    }
    const std::string* text = Text(row, column);
    return text ? *text : std::string{};
}

void InstrumentsTable::SetCell(int row, int column, std::string text) {
    if (std::string* cell = Text(row, column)) {
        *cell = std::move(text);
    }
}

void InstrumentsTable::SetCurrentRow(int row) {
    // A row outside the table becomes -1, which Text rejects, so EditCurrentRow needs no check of
    // its own.
    currentRow_ = row >= 0 && row < kInstrumentRows ? row : -1;
}

void InstrumentsTable::EditCurrentRow(int column, std::string text) {
    SetCell(currentRow_, column, std::move(text));
}

std::array<int, InstrumentsTable::kColumns> InstrumentColumnWidths(int clientWidth) {
    // Integer division rounds down: a width of 500 gives 31 and three times 156, 499 in all.
    const int text = clientWidth * 5 / 16;
    return {clientWidth / 16, text, text, text};
}

}  // namespace tesmar
