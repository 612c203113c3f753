/*
 * Stores the table's text cells, numbers the rows at construction, and turns reads and writes
 * outside the bounds into harmless no-ops.
 */
#include "tesmar/pages/instruments_table.h"

#include <cstdio>

namespace tesmar {

namespace {

bool InRange(int row, int column) {
    return row >= 0 && row < InstrumentsTable::kRows && column >= 0 &&
           column < InstrumentsTable::kColumns;
}

}  // namespace

InstrumentsTable::InstrumentsTable() {
    for (int row = 0; row < kRows; ++row) {
        std::array<char, 8> number{};
        std::snprintf(number.data(), number.size(), "%2d", row + 1);
        cells_[static_cast<std::size_t>(row)][0] = number.data();
    }
}

const std::string& InstrumentsTable::Cell(int row, int column) const {
    // Cell returns a reference, so the empty text must outlive the call.
    static const std::string kEmpty;
    if (!InRange(row, column)) {
        return kEmpty;
    }
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void InstrumentsTable::SetCell(int row, int column, std::string text) {
    // Column 0 is the fixed row number.
    if (InRange(row, column) && column > 0) {
        cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
    }
}

void InstrumentsTable::SetCurrentRow(int row) {
    // An invalid row becomes -1, which SetCell rejects, so EditCurrentRow changes nothing while no
    // row is current.
    currentRow_ = row >= 0 && row < kRows ? row : -1;
}

void InstrumentsTable::EditCurrentRow(int column, std::string text) {
    SetCell(currentRow_, column, std::move(text));
}

std::array<int, InstrumentsTable::kColumns> InstrumentColumnWidths(int clientWidth) {
    // Integer division rounds down: 320 gives 20, 100, 100, 100, while 100 gives 6, 31, 31, 31,
    // one short of the full width.
    const int text = clientWidth * 5 / 16;
    return {clientWidth / 16, text, text, text};
}

}  // namespace tesmar
