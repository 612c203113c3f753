#pragma once

#include <array>
#include <string>

#include "tesmar/core/step_results.h"

namespace tesmar {

// The instruments page's table over the rows the protocol reads: a fixed row number in
// column 0, then name, last verification and interval, kept exactly as typed.
class InstrumentsTable {
public:
    static constexpr int kColumns = 4;
    static constexpr int kNameColumn = 1;
    static constexpr int kLastCheckColumn = 2;
    static constexpr int kIntervalColumn = 3;

    explicit InstrumentsTable(std::array<InstrumentRow, kInstrumentRows>& rows);

    // Out-of-range cells read as empty and ignore writes; column 0 cannot be written.
    std::string Cell(int row, int column) const;
    void SetCell(int row, int column, std::string text);

    // The row that holds the selection mark; edits go there. -1: no row, edits change nothing.
    int CurrentRow() const { return currentRow_; }
    void SetCurrentRow(int row);
    // A field's text typed or picked for the current row.
    void EditCurrentRow(int column, std::string text);

private:
    std::string* Text(int row, int column) const;

    std::array<InstrumentRow, kInstrumentRows>& rows_;
    int currentRow_ = -1;
};

inline constexpr std::array<const char*, InstrumentsTable::kColumns> kInstrumentHeaders{
    "№", "Наименование, тип и зав.№", "Дата посл. поверки, номер свидетельства",
    "Межповерочный интервал"};

// The only interval offered in the list; intervals are not remembered between runs.
inline constexpr const char* kDefaultInterval = "1 год";

// Column widths in pixels for a list of `clientWidth`: one sixteenth for the number, five
// sixteenths for each text.
std::array<int, InstrumentsTable::kColumns> InstrumentColumnWidths(int clientWidth);

}  // namespace tesmar
