/*
 * Carries instrument texts from one run to the next through numbered profile keys. ReadHistory
 * collects the filled keys into a list; SaveHistory takes such a list, merges in one column of the
 * table and writes the result back from key 1.
 */
#include "tesmar/checks/instrument_history.h"

#include <algorithm>

#include "tesmar/checks/number_text.h"

namespace tesmar {

namespace {

std::string Key(InstrumentHistory which, int number) {
    return (which == InstrumentHistory::Names ? "Tool" : "ToolLastCheck") + std::to_string(number);
}

int Column(InstrumentHistory which) {
    return which == InstrumentHistory::Names ? InstrumentsTable::kNameColumn
                                             : InstrumentsTable::kLastCheckColumn;
}

}  // namespace

std::vector<std::string> ReadHistory(const Profile& profile, InstrumentHistory which) {
    std::vector<std::string> history;
    for (int number = 1; number <= kHistoryLimit; ++number) {
        std::string value = profile.GetString(Key(which, number), "");
        if (!value.empty()) {
            history.push_back(std::move(value));
        }
    }
    return history;
}

void SaveHistory(Profile& profile, InstrumentHistory which, std::vector<std::string> history,
                 const InstrumentsTable& table) {
    for (int row = 0; row < kInstrumentRows; ++row) {
        std::string text = Trimmed(table.Cell(row, Column(which)));
        // The search also covers texts appended by earlier rows, so a text repeated in two rows is
        // added once.
        if (!text.empty() && std::ranges::find(history, text) == history.end()) {
            history.push_back(std::move(text));
        }
    }
    if (history.size() > static_cast<std::size_t>(kHistoryLimit)) {
        // Eight remembered texts and five new ones make 13, so the first three go. The size test
        // keeps the subtraction from reaching before the beginning.
        history.erase(history.begin(), history.end() - kHistoryLimit);
    }
    for (std::size_t i = 0; i < history.size(); ++i) {
        profile.SetString(Key(which, static_cast<int>(i) + 1), history[i]);
    }
}

}  // namespace tesmar
