#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>
#include <vector>

#include "tesmar/core/shell.h"
#include "tesmar/journal/finished_verification.h"
#include "tesmar/journal/journal.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;

namespace tesmar {

class JournalTableModel;
class ProtocolImport;

// The journal as a table: the filters select entries from the journal, the table sorts them by
// any column and narrows them by any text shown; the selected entry's protocol opens in the
// desktop's viewer, and protocol folders are imported with a progress bar, a few pairs per turn
// of the event loop so that the window keeps painting and Cancel answers at once.
class JournalWindow final : public QWidget {
    Q_OBJECT
public:
    JournalWindow(Journal& journal, ShellOpener& opener, BenchIdentity bench,
                  QWidget* parent = nullptr);
    ~JournalWindow() override;

    // Reads the entries the filters select again.
    void Refresh();
    // Imports the protocol pairs found in the folders (the Import button asks for one).
    void StartImport(const std::vector<std::filesystem::path>& folders);
    void OpenSelectedProtocol();

    QLineEdit* SerialField() const { return serial_; }
    QLineEdit* FromField() const { return from_; }
    QLineEdit* ToField() const { return to_; }
    QComboBox* VerdictBox() const { return verdict_; }
    QComboBox* KindBox() const { return kind_; }
    QLineEdit* BenchField() const { return bench_; }
    QComboBox* RegistryBox() const { return registry_; }
    QLineEdit* TextFilter() const { return text_; }
    QTableView* Table() const { return table_; }
    QPushButton* OpenButton() const { return open_; }
    QPushButton* ImportButton() const { return import_; }
    QPushButton* CancelButton() const { return cancel_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* Status() const { return status_; }
    bool Importing() const { return importer_ != nullptr; }

signals:
    void ImportFinished();

private:
    JournalFilter Filter();
    void ImportSome();
    void EndImport(const QString& status);
    void Fail(const QString& doing, const JournalError& error);

    Journal& journal_;
    ShellOpener& opener_;
    BenchIdentity benchIdentity_;
    JournalTableModel* model_;
    QSortFilterProxyModel* sorted_;
    QLineEdit* serial_;
    QLineEdit* from_;
    QLineEdit* to_;
    QComboBox* verdict_;
    QComboBox* kind_;
    QLineEdit* bench_;
    QComboBox* registry_;
    QLineEdit* text_;
    QTableView* table_;
    QPushButton* open_;
    QPushButton* import_;
    QPushButton* cancel_;
    QProgressBar* progress_;
    QLabel* status_;
    QTimer* importTicks_;
    std::unique_ptr<ProtocolImport> importer_;
};

}  // namespace tesmar
