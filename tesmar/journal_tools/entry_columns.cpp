/*
 * Turns journal entries into text, one cell per column, for listings and for the CSV table.
 * EntryCell picks the field and leaves most of the wording to the helpers of journal_texts.h,
 * while EntryColumnTitle gives the matching heading. EntryTable joins the two into rows, running
 * over the column numbers and asking InTable which of them belong in the export. A new column
 * needs an enumerator, a higher count, a title and a case here.
 */
#include "tesmar/journal_tools/entry_columns.h"

#include "tesmar/journal_tools/journal_texts.h"

namespace tesmar {
namespace {

// The export keeps the columns the lab's sheets already read.
bool InTable(EntryColumn column) {
    return column != EntryColumn::Run;
}

}  // namespace

std::string_view EntryColumnTitle(EntryColumn column) {
    // The titles stand in the order of the enumerators, whose value is the index; a title moved
    // alone would head another column's cells.
    constexpr std::array<std::string_view, kEntryColumnCount> kTitles{
        "verified",     "serial",      "kind",  "verdict", "bench",    "run",
        "logged in as", "metrologist", "owner", "sticker", "registry", "id"};
    return kTitles[static_cast<std::size_t>(column)];
}

std::string EntryCell(const JournalEntry& entry, EntryColumn column) {
    switch (column) {
        case EntryColumn::Verified:
            return MomentText(entry.verifiedAt);
        case EntryColumn::Serial:
            return SerialText(entry.serialNumber);
        case EntryColumn::Kind:
            return std::string(KindWord(entry.kind));
        case EntryColumn::Verdict:
            return std::string(VerdictWord(entry.verdict));
        case EntryColumn::Bench:
            return entry.bench;
        case EntryColumn::Run:
            // Run R7 with position 2 gives "R7/2".
            return entry.run ? entry.run->runId + "/" + std::to_string(entry.run->position) : "";
        case EntryColumn::LoggedInAs:
            return entry.loggedInAs;
        case EntryColumn::Metrologist:
            return entry.metrologist.value_or("");
        case EntryColumn::Owner:
            return entry.owner.value_or("");
        case EntryColumn::Sticker:
            return entry.sticker.value_or("");
        case EntryColumn::Registry:
            return RegistryStatusText(entry.registry);
        case EntryColumn::Id:
            return entry.id;
    }
    return "";
}

std::vector<std::vector<std::string>> EntryTable(const std::vector<JournalEntry>& entries) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(entries.size() + 1);
    rows.emplace_back();
    for (int c = 0; c < kEntryColumnCount; ++c) {
        // Titles and cells pass the same test in the same order, so each cell falls under its own
        // heading.
        if (InTable(static_cast<EntryColumn>(c))) {
            rows.back().emplace_back(EntryColumnTitle(static_cast<EntryColumn>(c)));
        }
    }
    for (const JournalEntry& entry : entries) {
        rows.emplace_back();
        for (int c = 0; c < kEntryColumnCount; ++c) {
            if (InTable(static_cast<EntryColumn>(c))) {
                rows.back().push_back(EntryCell(entry, static_cast<EntryColumn>(c)));
            }
        }
    }
    return rows;
}

}  // namespace tesmar
