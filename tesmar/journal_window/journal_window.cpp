#include "tesmar/journal_window/journal_window.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "tesmar/journal_tools/journal_texts.h"
#include "tesmar/journal_tools/protocol_copy.h"
#include "tesmar/journal_tools/protocol_import.h"
#include "tesmar/journal_window/journal_table_model.h"

namespace tesmar {

namespace {

// Pairs imported per turn of the event loop: a handful keeps the window responsive.
constexpr int kPairsPerTurn = 4;

// A choice box whose first item selects everything; the others carry the words of their values.
QComboBox* Choice(std::initializer_list<std::string_view> words) {
    auto* box = new QComboBox;
    box->addItem("any");
    for (const std::string_view word : words) {
        const QString text = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
        box->addItem(text, text);
    }
    return box;
}

std::string Chosen(const QComboBox* box) {
    return box->currentData().toString().toStdString();
}

}  // namespace

JournalWindow::JournalWindow(Journal& journal, ShellOpener& opener, BenchIdentity bench,
                             QWidget* parent)
    : QWidget(parent),
      journal_(journal),
      opener_(opener),
      benchIdentity_(std::move(bench)),
      model_(new JournalTableModel(this)),
      sorted_(new QSortFilterProxyModel(this)),
      serial_(new QLineEdit),
      from_(new QLineEdit),
      to_(new QLineEdit),
      verdict_(Choice({VerdictWord(Verdict::Passed), VerdictWord(Verdict::Failed),
                       VerdictWord(Verdict::NoResult)})),
      kind_(Choice({KindWord(VerificationKind::Primary), KindWord(VerificationKind::Periodic)})),
      bench_(new QLineEdit),
      registry_(Choice({RegistryStateWord(RegistryState::NotSent),
                        RegistryStateWord(RegistryState::InUploadFile),
                        RegistryStateWord(RegistryState::ConfirmedSent)})),
      text_(new QLineEdit),
      table_(new QTableView),
      open_(new QPushButton("Open protocol")),
      import_(new QPushButton("Import folder...")),
      cancel_(new QPushButton("Cancel")),
      progress_(new QProgressBar),
      status_(new QLabel),
      importTicks_(new QTimer(this)) {
    setWindowTitle("Journal of verifications");
    from_->setPlaceholderText("YYYY-MM-DD");
    to_->setPlaceholderText("YYYY-MM-DD");
    text_->setPlaceholderText("any text shown");

    auto* filters = new QHBoxLayout;
    const auto add = [&](const char* label, QWidget* field) {
        auto* form = new QFormLayout;
        form->addRow(label, field);
        filters->addLayout(form);
    };
    add("Serial", serial_);
    add("From", from_);
    add("To", to_);
    add("Verdict", verdict_);
    add("Kind", kind_);
    add("Bench", bench_);
    add("Registry", registry_);
    add("Find", text_);

    sorted_->setSourceModel(model_);
    sorted_->setFilterKeyColumn(-1);
    sorted_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    table_->setModel(sorted_);
    table_->setSortingEnabled(true);
    table_->sortByColumn(0, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open_);
    buttons->addWidget(import_);
    buttons->addWidget(progress_, 1);
    buttons->addWidget(cancel_);
    buttons->addWidget(status_, 1);
    progress_->hide();
    cancel_->hide();
    open_->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);

    for (QLineEdit* field : {serial_, from_, to_, bench_}) {
        connect(field, &QLineEdit::editingFinished, this, &JournalWindow::Refresh);
    }
    for (QComboBox* box : {verdict_, kind_, registry_}) {
        connect(box, &QComboBox::currentIndexChanged, this, &JournalWindow::Refresh);
    }
    connect(text_, &QLineEdit::textChanged, sorted_, &QSortFilterProxyModel::setFilterFixedString);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { open_->setEnabled(table_->selectionModel()->hasSelection()); });
    connect(table_, &QTableView::doubleClicked, this, &JournalWindow::OpenSelectedProtocol);
    connect(open_, &QPushButton::clicked, this, &JournalWindow::OpenSelectedProtocol);
    connect(import_, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, "Import protocol folder");
        if (!folder.isEmpty()) {
            StartImport({folder.toStdString()});
        }
    });
    connect(cancel_, &QPushButton::clicked, this, [this] { EndImport("Import cancelled."); });
    connect(importTicks_, &QTimer::timeout, this, &JournalWindow::ImportSome);

    resize(1100, 600);
    Refresh();
}

JournalWindow::~JournalWindow() = default;

JournalFilter JournalWindow::Filter() {
    JournalFilter filter;
    QStringList unread;
    if (!serial_->text().trimmed().isEmpty()) {
        filter.serialNumber = serial_->text().trimmed().toStdString();
    }
    for (auto [field, day] : {std::pair{from_, &filter.from}, std::pair{to_, &filter.to}}) {
        const std::string text = field->text().trimmed().toStdString();
        *day = ParseDay(text);
        if (!text.empty() && !*day) {
            unread << QString::fromStdString("\"" + text + "\" is not a day as YYYY-MM-DD");
        }
    }
    filter.verdict = ParseVerdictWord(Chosen(verdict_));
    filter.kind = ParseKindWord(Chosen(kind_));
    if (!bench_->text().trimmed().isEmpty()) {
        filter.bench = bench_->text().trimmed().toStdString();
    }
    filter.registryState = ParseRegistryStateWord(Chosen(registry_));
    status_->setText(unread.join("; "));
    return filter;
}

void JournalWindow::Refresh() {
    const JournalFilter filter = Filter();
    const QString unread = status_->text();
    try {
        model_->SetEntries(journal_.Find(filter));
    } catch (const JournalError& e) {
        Fail("Reading the journal", e);
        return;
    }
    const QString shown = QString("%1 entries").arg(model_->rowCount());
    status_->setText(unread.isEmpty() ? shown : unread + " (ignored); " + shown);
    open_->setEnabled(table_->selectionModel()->hasSelection());
}

void JournalWindow::OpenSelectedProtocol() {
    const QModelIndexList rows = table_->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return;
    }
    const JournalEntry& listed = model_->EntryAt(sorted_->mapToSource(rows.front()).row());
    try {
        const std::optional<JournalEntry> entry = journal_.Get(listed.id);
        if (!entry || !OpenProtocolCopy(*entry, opener_)) {
            status_->setText("The protocol could not be opened.");
        }
    } catch (const JournalError& e) {
        Fail("Opening the protocol", e);
    }
}

void JournalWindow::StartImport(const std::vector<std::filesystem::path>& folders) {
    if (importer_) {
        return;
    }
    importer_ =
        std::make_unique<ProtocolImport>(journal_, ScanProtocolFolders(folders), benchIdentity_);
    progress_->setRange(0, static_cast<int>(importer_->Count()));
    progress_->setValue(0);
    progress_->show();
    cancel_->show();
    import_->setEnabled(false);
    status_->setText("Importing...");
    importTicks_->start(0);
}

void JournalWindow::ImportSome() {
    try {
        for (int i = 0; i < kPairsPerTurn && !importer_->Done(); ++i) {
            importer_->Step();
        }
    } catch (const JournalError& e) {
        EndImport(QString("Import stopped: ") + e.what());
        return;
    }
    progress_->setValue(static_cast<int>(importer_->Position()));
    if (importer_->Done()) {
        const ImportReport& report = importer_->Report();
        QString text = QString("Imported: %1 added, %2 already in the journal, %3 not taken.")
                           .arg(report.added)
                           .arg(report.alreadyThere)
                           .arg(report.refused.size());
        if (!report.refused.empty()) {
            text += " " + QString::fromStdString(report.refused.front());
        }
        EndImport(text);
    }
}

void JournalWindow::EndImport(const QString& status) {
    importTicks_->stop();
    importer_.reset();
    progress_->hide();
    cancel_->hide();
    import_->setEnabled(true);
    Refresh();
    status_->setText(status + " " + status_->text());
    emit ImportFinished();
}

void JournalWindow::Fail(const QString& doing, const JournalError& error) {
    status_->setText(doing + " failed: " + error.what());
}

}  // namespace tesmar
