// Writes pictures of the journal window into the folder given (docs/screenshots by default): the
// table of a lab's year, and an import under way. Runs offscreen over a SQLite journal.

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <cstdio>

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
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? argv[1] : "docs/screenshots";

    tesmar::testing::JournalWindowBench bench;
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
    window.Table()->resizeColumnsToContents();
    window.Table()->selectRow(3);
    if (!Save(window, folder, "journal-window")) {
        return 1;
    }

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
