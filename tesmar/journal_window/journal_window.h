#pragma once

#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "tesmar/clock/clock.h"
#include "tesmar/core/shell.h"
#include "tesmar/journal/finished_verification.h"
#include "tesmar/journal/journal.h"
#include "tesmar/journal_tools/registry_details.h"

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTimer;

namespace tesmar {

class DueTableModel;
class JournalTableModel;
class ProtocolImport;

// The journal as the lab's desk, in the operator's language (tr(); an English catalogue for an
// English desktop). The journal's page: the filters select entries from the journal, the table
// sorts them by any column and narrows them by any text shown; the selected entry's protocol
// opens in the desktop's viewer; protocol folders are imported with a progress bar, a few pairs
// per turn of the event loop so that the window keeps painting and Cancel answers at once; the
// registry's details, upload file and confirmation for the selected entries, by the same code
// as tesmar-journal and tesmar-registry. The due page: the recorders coming due, overdue first,
// printable and exportable.
class JournalWindow final : public QWidget {
    Q_OBJECT
public:
    JournalWindow(Journal& journal, ShellOpener& opener, BenchIdentity bench, const Clock& clock,
                  QWidget* parent = nullptr);
    // With the system's clock.
    JournalWindow(Journal& journal, ShellOpener& opener, BenchIdentity bench,
                  QWidget* parent = nullptr);
    ~JournalWindow() override;

    // Reads the entries the filters select again.
    void Refresh();
    // Imports the protocol pairs found in the folders (the Import button asks for one).
    void StartImport(const std::vector<std::filesystem::path>& folders);
    void OpenSelectedProtocol();

    // The lab's settings (the interval between verifications, the registry's fields): the due
    // list and the upload file need them.
    void SetLabSettings(const std::filesystem::path& file);
    const std::optional<std::filesystem::path>& LabSettings() const { return lab_; }

    // The ids of the selected rows, in the order shown.
    std::vector<std::string> SelectedIds() const;
    // The registry's work for the selected entries (the buttons ask for the values and files).
    void SetDetailsOfSelection(const RegistryDetailsChange& change);
    void WriteUploadOfSelection(const std::filesystem::path& file);
    void ConfirmUpload(const std::filesystem::path& file);

    // The due list again, for the days ahead given.
    void RefreshDue();
    // The due list as shown: a CSV table like the journal's export; a page to print (HTML).
    bool ExportDue(const std::filesystem::path& file);
    QString DueDocument() const;
    // Writes the due list as PDF and opens it in the desktop's viewer, where it is printed.
    std::optional<std::filesystem::path> PrintDue();

    // The history page: every verification of the selected row's recorder, each check group's
    // largest error as a share of its tolerance, with the 100 % line.
    void RefreshHistory();
    QChartView* HistoryChart() const { return historyChart_; }
    QLabel* HistoryStatus() const { return historyStatus_; }

    QTabWidget* Tabs() const { return tabs_; }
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
    QPushButton* DetailsButton() const { return details_; }
    QPushButton* UploadButton() const { return upload_; }
    QPushButton* ConfirmButton() const { return confirm_; }
    QPushButton* CancelButton() const { return cancel_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* Status() const { return status_; }
    QSpinBox* DueDays() const { return dueDays_; }
    QTableView* DueTable() const { return dueTable_; }
    QLabel* DueStatus() const { return dueStatus_; }
    bool Importing() const { return importer_ != nullptr; }

signals:
    void ImportFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* JournalPage();
    QWidget* DuePage();
    QWidget* HistoryPage();
    void ShowChart(QChart* chart);
    JournalFilter Filter();
    void ShowCount();
    void FilterTyped();
    void ImportSome();
    void EndImport(const QString& status);
    void Fail(const QString& doing, const std::exception& error);
    void AskDetails();
    void AskUpload();
    void AskConfirm();
    bool AskLabSettings();
    void FitColumns(QTableView* table);

    Journal& journal_;
    ShellOpener& opener_;
    BenchIdentity benchIdentity_;
    const Clock& clock_;
    JournalTableModel* model_;
    QSortFilterProxyModel* sorted_;
    DueTableModel* dueModel_;
    QTabWidget* tabs_;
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
    QPushButton* details_;
    QPushButton* upload_;
    QPushButton* confirm_;
    QPushButton* cancel_;
    QProgressBar* progress_;
    QLabel* status_;
    QSpinBox* dueDays_;
    QLabel* labShown_;
    QPushButton* chooseLab_;
    QTableView* dueTable_;
    QPushButton* print_;
    QPushButton* exportDue_;
    QLabel* dueStatus_;
    QChartView* historyChart_;
    QLabel* historyStatus_;
    QTimer* importTicks_;
    std::unique_ptr<ProtocolImport> importer_;
    std::optional<std::filesystem::path> lab_;
    QString unread_;                            // filters that could not be read, as told
    std::optional<JournalFilter> shownFilter_;  // the selection the table shows
};

}  // namespace tesmar
