#include "tesmar/journal_tools/csv_table.h"

namespace tesmar {

std::string CsvCell(std::string_view text) {
    std::string cell;
    // A tab or a carriage return in front is dropped by some spreadsheets, and what follows is
    // then read as a formula all the same.
    if (!text.empty() &&
        std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
        cell = "'";
    }
    cell += text;
    if (cell.find_first_of(";\"\r\n") == std::string::npos) {
        return cell;
    }
    std::string quoted = "\"";
    for (const char c : cell) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string CsvTable(const std::vector<std::vector<std::string>>& rows) {
    std::string table;
    for (const std::vector<std::string>& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            table += (i == 0 ? "" : ";") + CsvCell(row[i]);
        }
        table += "\r\n";
    }
    return table;
}

}  // namespace tesmar
