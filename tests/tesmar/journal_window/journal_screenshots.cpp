// Writes pictures of the journal window into the folder given (docs/screenshots by default): the
// table of a lab's year, the due page, a recorder's history and an import under way on a 1366 x 768
// screen, and the table again on that screen at 1.5 scale ("1.5" as the second argument). Runs
// offscreen over a SQLite journal.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <cstdio>
#include <string_view>

#include "tests/support/widget_fit.h"
#include "tests/tesmar/journal_window/journal_window_bench.h"

namespace {

bool Save(QWidget& widget, const QString& folder, const char* name) {
    const QString file = QDir(folder).filePath(QString("%1.png").arg(name));
    if (!widget.grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const bool scaled = argc > 2 && std::string_view(argv[2]) == "1.5";
    if (scaled) {
        qputenv("QT_SCALE_FACTOR", "1.5");
    }
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? argv[1] : "docs/screenshots";
    if (const QString missing = bench::testing::UseDejaVuFonts(); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }

    tesmar::testing::JournalWindowBench bench;
    // A 1366 x 768 screen less its panel and the window's frame, in the program's pixels.
    bench.window->resize(scaled ? QSize(911, 450) : QSize(1366, 700));
    // Recorders verified two years ago come due now.
    for (int i = 0; i < 6; ++i) {
        bench.journal->Add(tesmar::testing::Verification(
            "periodic_all_pass", 100 + i, tesmar::testing::Moment(2024, 11 + i / 3, 4 + i * 5, 11),
            "bench-2"));
    }
    const char* goldens[] = {"periodic_all_pass", "primary_all_manual", "failed_inspection",
                             "phase_b_beyond_tolerance"};
    for (int i = 0; i < 24; ++i) {
        bench.journal->Add(tesmar::testing::Verification(
            goldens[i % 4], 200 + i * 7, tesmar::testing::Moment(2026, 1 + i / 2, 3 + i, 10),
            i % 3 ? "bench-1" : "bench-2"));
    }
    std::vector<std::string> ids;
    for (const tesmar::JournalEntry& entry : bench.journal->Find({})) {
        ids.push_back(entry.id);
    }
    bench.journal->SetSticker(ids[0], "20000000001");
    bench.journal->SetOwner(ids[0], "ООО «Пример»");
    bench.journal->MarkInUploadFile({ids.begin(), ids.begin() + 12}, "upload.xml", "2026-07-01");
    bench.journal->ConfirmSent({ids.begin(), ids.begin() + 8});
    tesmar::JournalWindow& window = *bench.window;
    window.Refresh();
    window.Table()->selectRow(3);
    if (scaled) {
        return Save(window, folder, "journal-window-150") ? 0 : 1;
    }
    if (!Save(window, folder, "journal-window")) {
        return 1;
    }
    window.SetLabSettings(TESMAR_LAB_SETTINGS_EXAMPLE);
    window.Tabs()->setCurrentIndex(1);
    if (!Save(window, folder, "journal-due")) {
        return 1;
    }
    // A recorder verified once a year, failed the last time: its history.
    for (int year = 2022; year <= 2026; ++year) {
        bench.journal->Add(tesmar::testing::Verification(
            year == 2026 ? "phase_b_beyond_tolerance" : "periodic_all_pass", 777,
            tesmar::testing::Moment(year, 3, 2, 10), "bench-1"));
    }
    window.Tabs()->setCurrentIndex(0);
    window.SerialField()->setText("777");
    window.Table()->selectRow(0);
    window.Tabs()->setCurrentIndex(2);
    if (!Save(window, folder, "journal-history")) {
        return 1;
    }
    window.SerialField()->setText("");
    window.Tabs()->setCurrentIndex(0);

    const auto protocols = bench.folder.path() / "Protocol";
    for (int serial = 1; serial <= 40; ++serial) {
        tesmar::testing::WriteProtocolPair(
            protocols, "periodic_all_pass", serial,
            tesmar::testing::Moment(2025, 1 + serial % 12, 1 + serial % 28));
    }
    window.StartImport({protocols});
    while (window.Importing() && window.Progress()->value() < 16) {
        QCoreApplication::processEvents();
    }
    return Save(window, folder, "journal-import") ? 0 : 1;
}
