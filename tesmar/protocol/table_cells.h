#pragma once

#include "tesmar/measure/value_base.h"
#include "tesmar/protocol/html_text.h"
#include "tesmar/protocol/result_cell.h"

namespace tesmar {

// The empty content of a cell whose value is not shown; it keeps the cell's borders.
inline constexpr const char* kBlankCell = "&nbsp;";

// One header row of "Фаза А", "Фаза В", "Фаза С", `repeats` times over.
void AppendPhaseHeaders(CHtmlText& html, int width, int repeats);

// Frequencies are shown as their deviation from this.
inline constexpr double kNominalFrequency = 50.0;

// How the result dialog and the protocol show an accumulator's cells.
struct ValueCellStyle {
    ToleranceStyle tolerance = ToleranceStyle::Plain;
    // An untested signal shows its set value and tolerance only.
    bool tested = true;
    // Subtracted from the set and measured values (kNominalFrequency for a frequency).
    double offset = 0.0;
    // Dips and overvoltages: a result without samples shows this text instead of an error.
    const char* noData = nullptr;
};

// The four cells of an accumulator: set value, measured value, tolerance and result, the
// tolerance scaled by `multiplier`.
void AppendValueCells(CHtmlText& html, const ValueBase& value, double multiplier,
                      const ValueCellStyle& style);

}  // namespace tesmar
