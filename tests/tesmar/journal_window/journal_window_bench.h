#pragma once

#include <QTableView>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tesmar/journal_tools/entry_columns.h"
#include "tesmar/journal_window/journal_language.h"
#include "tesmar/journal_window/journal_window.h"
#include "tests/support/fake_seams.h"
#include "tests/tesmar/journal_tools/journal_fixture.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar::testing {

// The journal window over a SQLite journal of its own, with a few verifications of two benches.
struct JournalWindowBench {
    // In English when asked, as on an English desktop; else in Russian, the operator's language.
    explicit JournalWindowBench(bool english = false) : journal(OpenTestJournal(folder.path())) {
        if (english) {
            translator = JournalTranslator(QLocale(QLocale::English, QLocale::UnitedStates));
            QCoreApplication::installTranslator(translator.get());
        }
        journal->Add(Verification("periodic_all_pass", 101, Moment(2026, 1, 10), "bench-1"));
        journal->Add(Verification("failed_inspection", 102, Moment(2026, 2, 10), "bench-2"));
        journal->Add(Verification("primary_all_manual", 103, Moment(2026, 3, 10), "bench-1"));
        journal->Add(Verification("phase_b_beyond_tolerance", 104, Moment(2026, 4, 10), "bench-2"));
        window = std::make_unique<JournalWindow>(*journal, opener,
                                                 BenchIdentity{"bench-9", "operator"}, clock);
        window->show();
    }
    ~JournalWindowBench() {
        window.reset();
        if (translator) {
            QCoreApplication::removeTranslator(translator.get());
        }
    }

    // The cell of the table as shown (sorted and narrowed).
    std::string Cell(int row, EntryColumn column) const {
        const QTableView* table = window->Table();
        return table->model()->index(row, static_cast<int>(column)).data().toString().toStdString();
    }

    std::vector<std::string> Column(EntryColumn column) const {
        std::vector<std::string> cells;
        for (int row = 0; row < window->Table()->model()->rowCount(); ++row) {
            cells.push_back(Cell(row, column));
        }
        return cells;
    }

    std::unique_ptr<QTranslator> translator;
    TempFolder folder;
    std::unique_ptr<Journal> journal;
    RecordingOpener opener;
    FakeClock clock;
    std::unique_ptr<JournalWindow> window;
};

}  // namespace tesmar::testing
