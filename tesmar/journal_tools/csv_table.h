#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tesmar {

// A table as spreadsheets in a Russian locale read "CSV": cells separated by ';', lines ended by
// CR LF. A cell holding ';', '"' or a line break is quoted with its quotes doubled; a cell a
// spreadsheet would take for a formula (starting with '=', '+', '-', '@', a tab or a carriage
// return) gets a leading "'" so that it is shown as typed, never evaluated.
std::string CsvTable(const std::vector<std::vector<std::string>>& rows);

// One cell as CsvTable writes it.
std::string CsvCell(std::string_view text);

}  // namespace tesmar
