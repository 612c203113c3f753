/*
 * Builds the shared table parts of the result pages as HTML cells: a phase header row complete in
 * itself, and four value cells that go into a row the caller has begun.
 */
#include "tesmar/protocol/table_cells.h"

#include <string>

#include "tesmar/protocol/c_format.h"

namespace tesmar {

void AppendPhaseHeaders(CHtmlText& html, int width, int repeats) {
    html.BeginRow();
    for (int i = 0; i < repeats; ++i) {
        html.AppendCell(width, 1, 1, "Фаза А")
            .AppendCell(width, 1, 1, "Фаза В")
            .AppendCell(width, 1, 1, "Фаза С");
    }
    html.EndRow();
}

void AppendValueCells(CHtmlText& html, const ValueBase& value, double multiplier,
                      const ValueCellStyle& style) {
    // Without a noData text even an accumulator with no samples counts as measured, and ResultCell
    // decides its text.
    const bool measured = style.tested && (style.noData == nullptr || value.count > 0);
    const std::string extreme =
        measured ? FormatC("%.03f", value.extreme - style.offset) : kBlankCell;
    const std::string result = !style.tested ? kBlankCell
                               : measured    ? ResultCell(value, multiplier)
                                             : Highlighted(style.noData);
    // With offset 50.0 a set value of 50.2 appears as 0.200; the tolerance is never shifted.
    html.AppendCell(20, 1, 1, "%.03f", value.nominal - style.offset)
        .AppendCell(20, 1, 1, "%s", extreme.c_str())
        .AppendCell(20, 1, 1, "%s",
                    ToleranceText(value.Tolerance(multiplier), style.tolerance).c_str())
        .AppendCell(20, 1, 1, "%s", result.c_str());
}

}  // namespace tesmar
