/*
 * Parses the table in one pass: the first line with content fixes the column order, and each later
 * one is matched to it by position. Cell contents are checked by the field functions, which are
 * given the line and column for their messages. An exception ends the whole parse, so a caller
 * gets the complete map or nothing.
 */
#include "tesmar/registry/verification_values.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "tesmar/protocol/html_text.h"
#include "tesmar/registry/field_checks.h"
#include "tesmar/registry/registry_error.h"
#include "tesmar/registry/text_file.h"

namespace tesmar {
namespace {

// Gives one cell more than there are separators, empty ones included: "12;;" becomes "12", "" and
// "". There is no quoting, so a ';' cannot be part of a value.
std::vector<std::string> Cells(std::string_view line) {
    std::vector<std::string> cells;
    while (true) {
        const std::size_t end = line.find(';');
        cells.emplace_back(TrimmedCellText(line.substr(0, end)));
        if (end == std::string_view::npos) {
            return cells;
        }
        line.remove_prefix(end + 1);
    }
}

}  // namespace

ValuesBySerial ParseVerificationValues(std::string_view csv) {
    std::vector<std::string> columns;
    std::map<std::int32_t, int> lineOfSerial;
    ValuesBySerial values;
    int number = 0;
    for (const std::string_view line : TrimmedLines(csv)) {
        // Counted before blank lines are skipped, so messages give the line's position in the
        // file.
        ++number;
        const std::string where = "line " + std::to_string(number);
        if (line.empty()) {
            continue;
        }
        // Empty columns mean that the header is still to come. Cells returns at least one cell, so
        // this branch runs for one line only.
        if (columns.empty()) {
            columns = Cells(line);
            for (const std::string& column : columns) {
                if (column != "serial" && column != "sticker" && column != "pressure") {
                    throw RegistryError(where + ": unknown column \"" + column +
                                        "\" (columns are serial, sticker and pressure, "
                                        "separated by ';')");
                }
            }
            // With exactly one "serial" column, the loop over the cells below sets `serial` once
            // per line.
            if (std::ranges::count(columns, "serial") != 1 ||
                std::ranges::count(columns, "sticker") > 1 ||
                std::ranges::count(columns, "pressure") > 1) {
                throw RegistryError(where +
                                    ": the header names \"serial\" once and the others "
                                    "at most once");
            }
            continue;
        }
        const std::vector<std::string> cells = Cells(line);
        if (cells.size() != columns.size()) {
            throw RegistryError(where + ": the header names " + std::to_string(columns.size()) +
                                " columns, this line has " + std::to_string(cells.size()));
        }
        std::int32_t serial = 0;
        VerificationValues entry;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::string field = where + ": " + columns[i];
            // Tested before the skip of empty cells, so that an empty serial is passed to the
            // check instead of quietly staying 0.
            if (columns[i] == "serial") {
                serial = WholeNumber(field, cells[i], 0, std::numeric_limits<std::int32_t>::max());
            } else if (cells[i].empty()) {
                continue;
            } else if (columns[i] == "sticker") {
                entry.sticker = StickerNumber(field, cells[i]);
            } else {
                entry.pressure = PressureText(field, cells[i]);
            }
        }
        // emplace leaves an existing entry alone, so on a duplicate `it` still holds the line that
        // listed the serial first.
        if (const auto [it, added] = lineOfSerial.emplace(serial, number); !added) {
            throw RegistryError(where + ": serial " + std::to_string(serial) +
                                " is listed twice (also on line " + std::to_string(it->second) +
                                ")");
        }
        values[serial] = entry;
    }
    return values;
}

ValuesBySerial LoadVerificationValues(const std::filesystem::path& file) {
    return ParseTextFile(file, ParseVerificationValues);
}

}  // namespace tesmar
