/*
 * Runs the operator's window over the journal: a filtered table of verifications, the list of due
 * ones and a chart of one recorder's history. Filters lead to Refresh, which reads the journal,
 * refills the model and restores the selection. Actions work on the selected ids and read or
 * change the journal through the shared tools; those that change it refresh the table afterwards.
 * Refresh rewrites the status line, so their own message is set after it, in front of the count.
 * An import runs in small steps from a timer, and importer_ is set for as long as it lasts.
 */
#include "tesmar/journal_window/journal_window.h"

#include <stdlib.h>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QDialog>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>
#include <set>
#include <tuple>

#include "tesmar/journal_tools/csv_table.h"
#include "tesmar/journal_tools/journal_texts.h"
#include "tesmar/journal_tools/journal_upload.h"
#include "tesmar/journal_tools/protocol_copy.h"
#include "tesmar/journal_tools/protocol_import.h"
#include "tesmar/journal_tools/recorder_history.h"
#include "tesmar/journal_window/journal_table_model.h"
#include "tesmar/protocol/protocol_file.h"
#include "tesmar/registry/lab_settings.h"
#include "tesmar/registry/registry_error.h"

namespace tesmar {

namespace {

// Pairs imported per turn of the event loop: a handful keeps the window responsive.
constexpr int kPairsPerTurn = 4;
// A column is never made wider than this by its contents; the tool tip shows the rest.
constexpr int kWidestColumn = 320;

// A choice box whose first item selects everything; the others show their values' texts and
// carry the command line's words for them.
template <typename T>
QComboBox* Choice(std::initializer_list<T> values, QString (*text)(T),
                  std::string_view (*word)(T)) {
    auto* box = new QComboBox;
    // This item carries no data, so Chosen gives an empty word for it.
    box->addItem(JournalWindow::tr("все"));
    for (const T value : values) {
        // A string view need not end in a zero, so its length is passed along.
        const std::string_view w = word(value);
        box->addItem(text(value), QString::fromUtf8(w.data(), static_cast<qsizetype>(w.size())));
    }
    return box;
}

// Takes the word kept as the item's data, not the text shown, so the filter does not depend on the
// window's language.
std::string Chosen(const QComboBox* box) {
    return box->currentData().toString().toStdString();
}

QString Shown(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The text becomes UTF-8 bytes, which a POSIX path takes unchanged, so Shown turns them back into
// the same name.
std::filesystem::path Path(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

// A label whose access key moves to its field.
QLabel* Label(const QString& text, QWidget* field) {
    auto* label = new QLabel(text);
    label->setBuddy(field);
    return label;
}

// A line of status that wraps instead of widening the window.
QLabel* StatusLine() {
    auto* label = new QLabel;
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With the width ignored, a long message asks the layout for no room and wraps at the width
    // the window has.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QTableView* NewTable(QAbstractItemModel* model) {
    auto* table = new QTableView;
    // Setting the model also creates the table's selection model, to which JournalPage connects; a
    // table without its model would have none.
    table->setModel(model);
    table->setSortingEnabled(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    // Tab leaves the table for the buttons; the arrows move inside it.
    table->setTabKeyNavigation(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    // Rows as high as a line of text, so that a small screen shows more of them.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->verticalHeader()->hide();
    return table;
}

// Why the registry's form refuses a detail, in the window's words: the checks name the field by
// its command-line option.
QString FieldRefusal(const std::string& detail, const RegistryDetailsChange& change) {
    if (detail.starts_with("--sticker")) {
        return JournalWindow::tr("наклейка «%1» не принята: номер наклейки — 11 цифр.")
            .arg(QString::fromStdString(change.sticker.value_or("")));
    }
    if (detail.starts_with("--owner")) {
        return JournalWindow::tr(
            "владелец не принят: нужен текст до 512 знаков без управляющих символов.");
    }
    // What is left is --metrologist, as the check names just these three options. The lengths told
    // here repeat the limits that registry_details.cpp passes to FormText, so the two must change
    // together.
    return JournalWindow::tr(
        "поверитель не принят: нужен текст до 128 знаков без управляющих символов.");
}

// What the shared code said, after the window's own words.
QString Details(const char* what) {
    return JournalWindow::tr("Подробности: %1").arg(QString::fromUtf8(what));
}

}  // namespace

JournalWindow::JournalWindow(Journal& journal, ShellOpener& opener, BenchIdentity bench,
                             QWidget* parent)
    : JournalWindow(
          journal, opener, std::move(bench),
          []() -> const Clock& {
              // Made once, on first use, and kept until the program ends, so the reference handed
              // on does not dangle.
              static const SystemClock clock;
              return clock;
          }(),
          parent) {}

// The order of the body matters: the tables are made as soon as their models are ready, then the
// pages lay out and connect what exists, and Refresh comes last, when a model reset already
// reaches the handlers that set the buttons.
JournalWindow::JournalWindow(Journal& journal, ShellOpener& opener, BenchIdentity bench,
                             const Clock& clock, QWidget* parent)
    : QWidget(parent),
      journal_(journal),
      opener_(opener),
      benchIdentity_(std::move(bench)),
      clock_(clock),
      model_(new JournalTableModel(this)),
      sorted_(new QSortFilterProxyModel(this)),
      dueModel_(new DueTableModel(this)),
      tabs_(new QTabWidget),
      serial_(new QLineEdit),
      from_(new QLineEdit),
      to_(new QLineEdit),
      verdict_(Choice({Verdict::Passed, Verdict::Failed, Verdict::NoResult}, &VerdictText,
                      &VerdictWord)),
      kind_(Choice({VerificationKind::Primary, VerificationKind::Periodic}, &KindText, &KindWord)),
      bench_(new QLineEdit),
      registry_(Choice(
          {RegistryState::NotSent, RegistryState::InUploadFile, RegistryState::ConfirmedSent},
          &RegistryStateText, &RegistryStateWord)),
      text_(new QLineEdit),
      table_(nullptr),
      open_(new QPushButton(tr("&Открыть протокол"))),
      import_(new QPushButton(tr("&Импорт папки..."))),
      details_(new QPushButton(tr("&Данные для реестра..."))),
      upload_(new QPushButton(tr("&Файл выгрузки..."))),
      confirm_(new QPushButton(tr("Подтвердить в&ыгрузку..."))),
      cancel_(new QPushButton(tr("Отмена"))),
      progress_(new QProgressBar),
      status_(StatusLine()),
      dueDays_(new QSpinBox),
      labShown_(StatusLine()),
      chooseLab_(new QPushButton(tr("&Настройки лаборатории..."))),
      dueTable_(nullptr),
      print_(new QPushButton(tr("&Печать..."))),
      exportDue_(new QPushButton(tr("&Экспорт CSV..."))),
      dueStatus_(StatusLine()),
      historyChart_(new QChartView),
      historyStatus_(StatusLine()),
      importTicks_(new QTimer(this)) {
    setWindowTitle(tr("Журнал поверок"));
    sorted_->setSourceModel(model_);
    // Column -1 makes the free text search look in all columns of a row.
    sorted_->setFilterKeyColumn(-1);
    sorted_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    table_ = NewTable(sorted_);
    table_->sortByColumn(0, Qt::AscendingOrder);
    // Lets the window see the table's key presses first, for opening a protocol with Enter.
    table_->installEventFilter(this);
    dueTable_ = NewTable(dueModel_);
    dueTable_->setSortingEnabled(false);  // the due list's own order: overdue first

    // A button's text keeps some room on either side at any scale.
    for (QPushButton* button :
         {open_, import_, details_, upload_, confirm_, cancel_, chooseLab_, print_, exportDue_}) {
        button->setMinimumWidth(button->sizeHint().width() + 12);
    }
    // The order of these three calls fixes the page numbers: the handler below takes 1 for the due
    // list and 2 for the history, and the selection handler in JournalPage relies on 2 as well.
    tabs_->addTab(JournalPage(), tr("Ж&урнал"));
    tabs_->addTab(DuePage(), tr("Сроки пов&ерки"));
    tabs_->addTab(HistoryPage(), tr("Истори&я"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);

    connect(tabs_, &QTabWidget::currentChanged, this, [this](int page) {
        // These pages are read when they are opened, so they show the journal as it is then and
        // cost nothing while hidden.
        if (page == 1) {
            RefreshDue();
        } else if (page == 2) {
            RefreshHistory();
        }
    });
    connect(importTicks_, &QTimer::timeout, this, &JournalWindow::ImportSome);

    // Fits any screen from 1366x768 at 1.5 scale up; the table scrolls.
    setMinimumSize(640, 400);
    QSize size(1100, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Some of the screen is left for the window's frame. With 1000 by 600 available, the limit
        // is 920 by 552, and both sides of the wanted size are cut to it.
        size = size.boundedTo(screen->availableSize() * 0.92);
    }
    resize(size);
    Refresh();
}

QWidget* JournalWindow::JournalPage() {
    auto* page = new QWidget;
    from_->setPlaceholderText(tr("ГГГГ-ММ-ДД"));
    to_->setPlaceholderText(tr("ГГГГ-ММ-ДД"));
    text_->setPlaceholderText(tr("любой текст в строке"));
    serial_->setToolTip(tr("Заводской номер, с нулями впереди или без"));

    // Two rows of filters, each label with its access key.
    auto* filters = new QGridLayout;
    // A filter takes two grid columns, one for the label and one for the field: filter column 2
    // lands in grid columns 4 and 5. Only the field's column stretches, so the labels keep their
    // width.
    const auto add = [&](int row, int column, const QString& label, QWidget* field) {
        filters->addWidget(Label(label, field), row, column * 2);
        filters->addWidget(field, row, column * 2 + 1);
        filters->setColumnStretch(column * 2 + 1, 1);
    };
    add(0, 0, tr("&Заводской номер:"), serial_);
    add(0, 1, tr("&С даты:"), from_);
    add(0, 2, tr("&По дату:"), to_);
    add(0, 3, tr("&Найти:"), text_);
    add(1, 0, tr("За&ключение:"), verdict_);
    add(1, 1, tr("&Вид:"), kind_);
    add(1, 2, tr("С&тенд:"), bench_);
    add(1, 3, tr("&Реестр:"), registry_);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {open_, import_, details_, upload_, confirm_}) {
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* importing = new QHBoxLayout;
    importing->addWidget(progress_, 1);
    importing->addWidget(cancel_);
    // StartImport shows this row and EndImport hides it again.
    progress_->hide();
    cancel_->hide();

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(filters);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);
    layout->addLayout(importing);
    layout->addWidget(status_);

    // Tab goes through the filters, the table, then the buttons.
    QWidget* order[] = {serial_, from_, to_,     text_,    verdict_, kind_,    bench_, registry_,
                        table_,  open_, import_, details_, upload_,  confirm_, cancel_};
    // One call links just two widgets, so the chain is made pair by pair, the second of each pair
    // being the first of the next.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    // Every filter applies as it changes; the journal is asked again for the typed ones.
    for (QLineEdit* field : {serial_, from_, to_, bench_}) {
        connect(field, &QLineEdit::textChanged, this, &JournalWindow::FilterTyped);
    }
    for (QComboBox* box : {verdict_, kind_, registry_}) {
        connect(box, &QComboBox::currentIndexChanged, this, &JournalWindow::Refresh);
    }
    connect(text_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Narrows the rows already read, inside the proxy, so the journal is not asked again. The
        // count must be rewritten, as it tells the rows still shown.
        sorted_->setFilterFixedString(text);
        ShowCount();
    });
    const auto selectionChanged = [this] {
        // The chart follows the selection only while its page is open; otherwise opening the page
        // draws it.
        if (tabs_->currentIndex() == 2) {
            RefreshHistory();
        }
        const bool any = table_->selectionModel()->hasSelection();
        for (QPushButton* button : {open_, details_, upload_}) {
            // An import in progress keeps a new selection from enabling these buttons. EndImport
            // drops the importer before it refreshes, so that they come back.
            button->setEnabled(any && !importer_);
        }
    };
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            selectionChanged);
    // A model reset empties the selection without a selectionChanged signal; without this
    // connection the buttons would stay enabled with nothing selected.
    connect(sorted_, &QAbstractItemModel::modelReset, this, selectionChanged);
    connect(table_, &QTableView::doubleClicked, this, &JournalWindow::OpenSelectedProtocol);
    connect(open_, &QPushButton::clicked, this, &JournalWindow::OpenSelectedProtocol);
    connect(import_, &QPushButton::clicked, this, [this] {
        const QString folder =
            QFileDialog::getExistingDirectory(this, tr("Папка протоколов для импорта"));
        // A cancelled dialog gives an empty name.
        if (!folder.isEmpty()) {
            StartImport({Path(folder)});
        }
    });
    connect(details_, &QPushButton::clicked, this, &JournalWindow::AskDetails);
    connect(upload_, &QPushButton::clicked, this, &JournalWindow::AskUpload);
    connect(confirm_, &QPushButton::clicked, this, &JournalWindow::AskConfirm);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Read before EndImport, which destroys the importer together with its report. The pairs
        // counted here stay in the journal; cancelling only stops further ones.
        const std::size_t added = importer_ ? importer_->Report().added : 0;
        EndImport(tr("Импорт отменён. Добавлено: %1.").arg(added));
    });
    return page;
}

QWidget* JournalWindow::DuePage() {
    auto* page = new QWidget;
    dueDays_->setRange(0, 3650);
    // Set before valueChanged is connected below, so it does not start a refresh while the page is
    // still being built.
    dueDays_->setValue(30);
    labShown_->setText(tr("Настройки лаборатории не выбраны: в них интервал между поверками."));

    auto* top = new QHBoxLayout;
    top->addWidget(Label(tr("Дней &вперёд:"), dueDays_));
    top->addWidget(dueDays_);
    top->addWidget(chooseLab_);
    top->addWidget(labShown_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print_);
    buttons->addWidget(exportDue_);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(dueTable_, 1);
    layout->addLayout(buttons);
    layout->addWidget(dueStatus_);

    connect(dueDays_, &QSpinBox::valueChanged, this, &JournalWindow::RefreshDue);
    connect(chooseLab_, &QPushButton::clicked, this, [this] {
        // A cancelled dialog leaves the settings and the list as they were.
        if (AskLabSettings()) {
            RefreshDue();
        }
    });
    connect(print_, &QPushButton::clicked, this, [this] { PrintDue(); });
    connect(exportDue_, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(
            this, tr("Экспорт сроков поверки"), tr("сроки-поверки.csv"), tr("Таблицы CSV (*.csv)"));
        if (!file.isEmpty()) {
            ExportDue(Path(file));
        }
    });
    return page;
}

QWidget* JournalWindow::HistoryPage() {
    auto* page = new QWidget;
    historyChart_->setRenderHint(QPainter::Antialiasing);
    historyChart_->setMinimumHeight(200);
    historyStatus_->setText(
        tr("Выберите строку журнала: здесь будут все поверки её регистратора."));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(historyChart_, 1);
    layout->addWidget(historyStatus_);
    return page;
}

void JournalWindow::ShowChart(QChart* chart) {
    // The view gives up the chart it showed without deleting it.
    const std::unique_ptr<QChart> shown(historyChart_->chart());
    // The old chart is held by the pointer above and deleted when the function returns, after the
    // view has let go of it.
    historyChart_->setChart(chart);
}

void JournalWindow::RefreshHistory() {
    // Indexed by HistoryGroup's number, as the shares are, so the names must keep the order of its
    // enumerators. They are only marked here and translated when a series gets its name.
    static const std::array<const char*, kHistoryGroupCount> kGroups{
        QT_TR_NOOP("Отклонение напряжения"),
        QT_TR_NOOP("Частота"),
        QT_TR_NOOP("Несимметрия"),
        QT_TR_NOOP("Гармоники"),
        QT_TR_NOOP("Провалы"),
        QT_TR_NOOP("Перенапряжения"),
        QT_TR_NOOP("Длительность событий")};
    // Nothing owns this chart until ShowChart takes it, so a way out of this function has to pass
    // it there.
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignRight);
    const std::vector<std::string> ids = SelectedIds();
    std::optional<JournalEntry> selected;
    if (!ids.empty()) {
        try {
            // With several rows selected, the topmost one picks the recorder.
            selected = journal_.Get(ids.front());
        } catch (const JournalError& e) {
            historyStatus_->setText(tr("Не удалось прочитать журнал.") + " " + Details(e.what()));
        }
    }
    std::vector<HistoryPoint> points;
    if (selected) {
        try {
            points = RecorderHistory(journal_, selected->serialNumber);
        } catch (const JournalError& e) {
            historyStatus_->setText(tr("Не удалось прочитать журнал.") + " " + Details(e.what()));
        }
    }
    if (points.empty()) {
        // The empty chart takes the place of the previous recorder's curves.
        ShowChart(chart);
        if (!selected) {
            historyStatus_->setText(
                tr("Выберите строку журнала: здесь будут все поверки её регистратора."));
        }
        return;
    }
    chart->setTitle(tr("Регистратор № %1: наибольшая погрешность группы в долях допуска")
                        .arg(QString::fromStdString(SerialText(selected->serialNumber))));
    // The time axis counts in milliseconds since the epoch, so the points, the limit line and the
    // range all go through this one conversion. Seconds are left out.
    const auto when = [](const LocalTime& t) {
        return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute))
            .toMSecsSinceEpoch();
    };
    auto* time = new QDateTimeAxis;
    time->setFormat("yyyy-MM-dd");
    time->setTitleText(tr("Поверка"));
    auto* share = new QValueAxis;
    share->setTitleText(tr("Доля допуска, %"));
    share->setLabelFormat("%.0f");
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(share, Qt::AlignLeft);
    // Starts at the limit, so that its line stays on the chart even when all shares are far below
    // it.
    double highest = 100;
    for (int g = 0; g < kHistoryGroupCount; ++g) {
        auto* series = new QLineSeries;
        series->setName(tr(kGroups[static_cast<std::size_t>(g)]));
        series->setPointsVisible(true);
        for (const HistoryPoint& point : points) {
            // A verification without a share for this group adds no point, and the line runs
            // straight between its neighbours.
            if (const auto& value = point.share[static_cast<std::size_t>(g)]) {
                // Shares become percent: 0.6 is drawn at 60.
                series->append(static_cast<qreal>(when(point.verifiedAt)), *value * 100);
                highest = std::max(highest, *value * 100);
            }
        }
        // A group without a single point gets no series and so no entry in the legend. The chart
        // does not own the series yet, so it is deleted here.
        if (series->count() == 0) {
            delete series;
            continue;
        }
        // The series has to be in the chart before it can be attached to the chart's axes.
        chart->addSeries(series);
        series->attachAxis(time);
        series->attachAxis(share);
    }
    // The limit: a recorder drifting toward it is seen before it fails.
    auto* limit = new QLineSeries;
    limit->setName(tr("Допуск (100 %)"));
    QPen pen(Qt::red);
    pen.setWidth(2);
    pen.setStyle(Qt::DashLine);
    limit->setPen(pen);
    const qint64 first = when(points.front().verifiedAt);
    // The points come oldest first, so front and back give the span. The end is at least one day
    // (86400000 ms) after the start; otherwise a single verification would give a range of no
    // width and a limit line of no length.
    const qint64 last = std::max(when(points.back().verifiedAt), first + 86400000);
    limit->append(static_cast<qreal>(first), 100);
    limit->append(static_cast<qreal>(last), 100);
    chart->addSeries(limit);
    limit->attachAxis(time);
    limit->attachAxis(share);
    time->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    // Leaves a tenth of headroom and rounds up to a whole ten: a highest share of 137 gives 150.7
    // and the axis ends at 160.
    share->setRange(0, std::ceil(highest * 1.1 / 10) * 10);
    ShowChart(chart);
    historyStatus_->setText(tr("Поверок: %1, последняя %2.")
                                .arg(points.size())
                                .arg(QString::fromStdString(MomentText(points.back().verifiedAt))));
}

// Defined here, where ProtocolImport is a complete type, which destroying the importer needs.
JournalWindow::~JournalWindow() = default;

// Reads the fields into a journal filter and, as a side effect, rebuilds unread_, the remark on
// dates that could not be read, which ShowCount puts in the status line.
JournalFilter JournalWindow::Filter() {
    JournalFilter filter;
    QStringList unread;
    if (!serial_->text().trimmed().isEmpty()) {
        filter.serialNumber = serial_->text().trimmed().toStdString();
    }
    // Pairs each field with the bound it fills, so both dates follow the same rule. A date that
    // cannot be parsed leaves its bound open instead of hiding all entries.
    for (auto [field, day] : {std::pair{from_, &filter.from}, std::pair{to_, &filter.to}}) {
        const std::string text = field->text().trimmed().toStdString();
        *day = ParseDay(text);
        // An empty field is no date either, but it is no mistake and is not reported.
        if (!text.empty() && !*day) {
            unread << tr("«%1» — не дата вида ГГГГ-ММ-ДД").arg(QString::fromStdString(text));
        }
    }
    filter.verdict = ParseVerdictWord(Chosen(verdict_));
    filter.kind = ParseKindWord(Chosen(kind_));
    if (!bench_->text().trimmed().isEmpty()) {
        filter.bench = bench_->text().trimmed().toStdString();
    }
    filter.registryState = ParseRegistryStateWord(Chosen(registry_));
    // Assigned on each call, so the remark goes away once the date is corrected.
    unread_ = unread.join("; ");
    return filter;
}

// A keystroke that leaves the selection as it was (half a day typed, a space) does not read the
// journal again; one that changes it does.
void JournalWindow::FilterTyped() {
    const QString unreadBefore = unread_;
    const JournalFilter filter = Filter();
    // A filter field missing from this tuple would count as unchanged, and typing in it would not
    // reload the table.
    const auto key = [](const JournalFilter& f) {
        return std::tuple(f.serialNumber, f.from, f.to, f.verdict, f.kind, f.bench,
                          f.registryState);
    };
    // After a failed read shownFilter_ is empty, so the next keystroke asks the journal again.
    // With an equal filter the status is still rewritten, since the remark on an unread date may
    // have changed: "2024-0" and "2024-01" both leave the bound open but are named differently.
    if (shownFilter_ && key(*shownFilter_) == key(filter)) {
        ShowCount();
        return;
    }
    Refresh();
}

void JournalWindow::ShowCount() {
    // Counts the proxy's rows, that is, those left after the free text search, which can be fewer
    // than the journal returned.
    const QString shown = tr("Записей: %1").arg(sorted_->rowCount());
    status_->setText(unread_.isEmpty() ? shown : tr("%1 (не учтено); %2").arg(unread_, shown));
}

void JournalWindow::Refresh() {
    const JournalFilter filter = Filter();
    // Must be taken before SetEntries, whose reset empties the selection. Ids are kept instead of
    // row numbers because a new reading can move the rows.
    const std::vector<std::string> selected = SelectedIds();
    try {
        model_->SetEntries(journal_.Find(filter));
        shownFilter_ = filter;
    } catch (const JournalError& e) {
        // The table still holds an earlier reading; forgetting the filter keeps FilterTyped from
        // taking those rows for the answer to this one.
        shownFilter_.reset();
        Fail(tr("Не удалось прочитать журнал"), e);
        return;
    }
    // The rows selected stay selected (an action on them reads the journal again).
    const QModelIndex current = table_->currentIndex();
    const int currentColumn = current.isValid() ? current.column() : 0;
    const std::vector<std::string> ids = selected;
    QItemSelection keep;
    // Walks the rows as they are shown, sorted and searched, so a selected entry that no longer
    // passes the filters simply drops out of the selection.
    for (int row = 0; row < sorted_->rowCount(); ++row) {
        const std::string& id =
            model_->EntryAt(sorted_->mapToSource(sorted_->index(row, 0)).row()).id;
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
            // Spans all columns: SelectedIds asks for selected rows, and a row counts as one only
            // when each of its cells is selected.
            keep.select(sorted_->index(row, 0), sorted_->index(row, sorted_->columnCount() - 1));
        }
    }
    if (!keep.isEmpty()) {
        table_->selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves the current cell without touching the selection just restored, so the
        // arrow keys go on from the first kept row.
        table_->selectionModel()->setCurrentIndex(
            sorted_->index(keep.indexes().front().row(), currentColumn),
            QItemSelectionModel::NoUpdate);
    }
    // Replaces the whole status line, so it must run before the skipped rows are added to it
    // below.
    ShowCount();
    FitColumns(table_);
    // Rows that cannot be read are named, never passed over in silence.
    const std::vector<std::string> skipped = journal_.SkippedRows();
    if (!skipped.empty()) {
        QStringList names;
        for (const std::string& row : skipped) {
            names << QString::fromStdString(row);
        }
        status_->setText(status_->text() + " " +
                         tr("Не читаются и пропущены: %1").arg(names.join("; ")));
    }
}

// Each column widened to its widest text (up to a limit), never narrowed: a width the operator
// chose stays unless a new text needs more.
void JournalWindow::FitColumns(QTableView* table) {
    for (int c = 0; c < table->model()->columnCount(); ++c) {
        // The cast is needed because QTableView makes sizeHintForColumn protected, while the base
        // class has it public. With contents 500 wide and a title of 90 the result is 320; with
        // contents of 50 and the same title it is 90.
        const int needed =
            std::min(std::max(static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(c),
                              table->horizontalHeader()->sectionSizeHint(c)),
                     kWidestColumn);
        if (needed > table->columnWidth(c)) {
            table->setColumnWidth(c, needed);
        }
    }
}

bool JournalWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the number pad. Answering true ends the
        // event here, so the table does not handle the key as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenSelectedProtocol();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The ids come from top to bottom as shown on the screen, since the selection model promises no
// such order. Callers that use only the first id, for the chart or for opening a protocol, thus
// get the topmost row.
std::vector<std::string> JournalWindow::SelectedIds() const {
    QModelIndexList rows = table_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::string> ids;
    for (const QModelIndex& row : rows) {
        // The selection speaks in the proxy's rows, while the entries lie in the model's order, so
        // the index is mapped before the lookup.
        ids.push_back(model_->EntryAt(sorted_->mapToSource(row).row()).id);
    }
    return ids;
}

void JournalWindow::OpenSelectedProtocol() {
    const std::vector<std::string> ids = SelectedIds();
    if (ids.empty()) {
        return;
    }
    try {
        // The entry is read from the journal again by its id, not taken from the table, whose rows
        // may be older.
        const std::optional<JournalEntry> entry = journal_.Get(ids.front());
        const std::optional<std::filesystem::path> copy =
            entry ? WriteProtocolCopy(*entry) : std::nullopt;
        if (!copy) {
            status_->setText(tr("Копию протокола не удалось записать во временную папку."));
        } else if (!opener_.Open(*copy)) {
            // Names the copy's path, as the file is already written and can be opened by hand.
            status_->setText(tr("Протокол не открылся: нет программы для просмотра. Его копия: %1")
                                 .arg(Shown(*copy)));
        } else {
            status_->setText(tr("Открыта копия протокола: %1").arg(Shown(*copy)));
        }
    } catch (const JournalError& e) {
        Fail(tr("Не удалось открыть протокол"), e);
    }
}

void JournalWindow::SetDetailsOfSelection(const RegistryDetailsChange& change) {
    const std::vector<std::string> ids = SelectedIds();
    try {
        SetRegistryDetails(journal_, ids, change);
    } catch (const RegistryError& e) {
        // The check comes before the first write, so a refused value has changed no entry.
        // Returning without a refresh also keeps this message alone in the status line.
        status_->setText(
            tr("Данные для реестра не записаны: %1").arg(FieldRefusal(e.what(), change)));
        return;
    } catch (const JournalError& e) {
        Fail(tr("Не удалось записать данные для реестра"), e);
        return;
    }
    Refresh();
    // Counts the ids taken before the refresh: changed entries may no longer pass the text search
    // and so be missing from the table.
    status_->setText(tr("Данные для реестра записаны, записей: %1. ").arg(ids.size()) +
                     status_->text());
}

void JournalWindow::AskDetails() {
    const std::vector<std::string> ids = SelectedIds();
    if (ids.empty()) {
        return;
    }
    // A field starts with the value every selected entry shares; one left as it was is not
    // changed, an emptied one is cleared.
    std::set<std::string> metrologists, owners, stickers;
    for (const std::string& id : ids) {
        const std::optional<JournalEntry> entry = journal_.Get(id);
        if (entry) {
            // A value not set counts as an empty text, so entries that all lack one agree and give
            // an empty field. Two entries with owners "A" and none give two values, and the field
            // shows the placeholder instead.
            metrologists.insert(entry->metrologist.value_or(""));
            owners.insert(entry->owner.value_or(""));
            stickers.insert(entry->sticker.value_or(""));
        }
    }
    // Lives on the stack and takes its fields with it, so their texts are read out below before
    // the function returns.
    QDialog dialog(this);
    dialog.setWindowTitle(tr("Данные для реестра"));
    auto* form = new QFormLayout;
    const auto field = [&](const QString& label, const std::set<std::string>& values) {
        auto* edit = new QLineEdit;
        if (values.size() == 1) {
            edit->setText(QString::fromStdString(*values.begin()));
        } else {
            edit->setPlaceholderText(tr("у записей разное; не менять"));
        }
        form->addRow(Label(label, edit), edit);
        return edit;
    };
    QLineEdit* metrologist = field(tr("&Поверитель:"), metrologists);
    QLineEdit* owner = field(tr("&Владелец:"), owners);
    QLineEdit* sticker = field(tr("&Наклейка:"), stickers);
    auto* note =
        new QLabel(tr("Записей выбрано: %1. Пустое поле стирает значение.").arg(ids.size()));
    note->setWordWrap(true);
    form->addRow(note);
    auto* save = new QPushButton(tr("&Записать"));
    auto* cancel = new QPushButton(tr("Отмена"));
    save->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    dialog.setLayout(form);
    connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    RegistryDetailsChange change;
    const auto take = [](QLineEdit* edit, std::optional<std::string>& value) {
        // setText leaves this flag off and typing turns it on, so a value filled in above is not
        // written back to the entries. A field emptied by hand yields an empty text, which clears
        // the detail.
        if (edit->isModified()) {
            value = edit->text().trimmed().toStdString();
        }
    };
    take(metrologist, change.metrologist);
    take(owner, change.owner);
    take(sticker, change.sticker);
    if (!change.Empty()) {
        SetDetailsOfSelection(change);
    }
}

void JournalWindow::SetLabSettings(const std::filesystem::path& file) {
    // Only the path is kept. The file is loaded when an upload or the due list needs it, so later
    // edits are picked up, and a file that cannot be read is reported at that point, not here.
    lab_ = file;
    // The file's name; its whole path in the tool tip.
    labShown_->setText(tr("Настройки лаборатории: %1").arg(Shown(file.filename())));
    labShown_->setToolTip(Shown(file));
}

bool JournalWindow::AskLabSettings() {
    const QString file = QFileDialog::getOpenFileName(this, tr("Настройки лаборатории"), {},
                                                      tr("Настройки (*.ini)"));
    if (file.isEmpty()) {
        return false;
    }
    SetLabSettings(Path(file));
    return true;
}

void JournalWindow::WriteUploadOfSelection(const std::filesystem::path& file) {
    const std::vector<std::string> ids = SelectedIds();
    // Does nothing without a selection or laboratory settings; AskUpload makes sure of both before
    // it calls.
    if (ids.empty() || !lab_) {
        return;
    }
    JournalUploadRequest request;
    request.ids = ids;
    request.output = file;
    // Taken from the window's clock, as the due list's day is.
    request.today = DayText(clock_.Now());
    request.bench = benchIdentity_.bench;
    // Gathers the whole outcome first, since the refresh at the end rewrites the status line.
    QString text;
    try {
        const JournalUploadReport report =
            WriteUploadFromJournal(journal_, LoadLabSettings(*lab_), request);
        QStringList files;
        for (const std::filesystem::path& written : report.written) {
            files << Shown(written);
        }
        text = files.isEmpty() ? tr("Файл выгрузки не записан: в выбранном нечего передавать.")
                               : tr("Записан файл выгрузки: %1.").arg(files.join(", "));
        // Some entries can be held back while others are written, so these remarks follow either
        // opening sentence.
        for (const HeldUpload& held : report.held) {
            text +=
                " " + tr("Записи в выгрузке %1 (%2 от %3), ещё не подтверждённой и не "
                         "отозванной, не записаны снова: %4.")
                          .arg(QString::fromStdString(held.id), QString::fromStdString(held.file),
                               QString::fromStdString(held.writtenOn))
                          .arg(held.entries);
        }
        if (report.withoutResult > 0) {
            text += " " + tr("Без заключения, не передаются: %1.").arg(report.withoutResult);
        }
    } catch (const RegistryError& e) {
        text = tr("Файл выгрузки не записан.") + " " + Details(e.what());
    } catch (const JournalError& e) {
        text = tr("Файл выгрузки не записан.") + " " + Details(e.what());
    }
    // Runs after an error as well, so the table shows the state the journal is really in.
    Refresh();
    status_->setText(text + " " + status_->text());
}

void JournalWindow::AskUpload() {
    // The settings are asked for only when none are chosen yet, and cancelling that dialog ends
    // the upload.
    if (SelectedIds().empty() || (!lab_ && !AskLabSettings())) {
        return;
    }
    const QString file =
        QFileDialog::getSaveFileName(this, tr("Файл выгрузки"), {}, tr("Файлы выгрузки (*.xml)"));
    if (!file.isEmpty()) {
        WriteUploadOfSelection(Path(file));
    }
}

void JournalWindow::ConfirmUpload(const std::filesystem::path& file) {
    QStringList said;
    try {
        // One file can answer to several uploads, and each gets its own sentence. The flag tells
        // those that had been confirmed before from those confirmed by this call.
        for (const auto& [upload, already] : ConfirmUploadFile(journal_, file)) {
            const QString name = QString::fromStdString(upload.id);
            said << (already ? tr("Выгрузка %1 уже подтверждена.").arg(name)
                             : tr("Выгрузка %1 подтверждена: передано записей: %2.")
                                   .arg(name)
                                   .arg(upload.entries.size()));
        }
    } catch (const UploadFileRefusal& refusal) {
        // Each of these refusals has its own wording, without the shared code's text; the other
        // errors below add that text as details.
        switch (refusal.problem) {
            case UploadFileProblem::NoSuchFile:
                said << tr("Нет файла %1.").arg(Shown(file));
                break;
            case UploadFileProblem::Unknown:
                said << tr("Ни одна выгрузка этого журнала не совпадает с файлом %1 байт в "
                           "байт: ничего не изменено. Файл, сохранённый заново после записи, "
                           "уже не тот.")
                            .arg(Shown(file));
                break;
            case UploadFileProblem::Withdrawn:
                said << tr("Выгрузка файла %1 отозвана: её записи снова не переданы; ничего не "
                           "подтверждено.")
                            .arg(Shown(file));
                break;
        }
    } catch (const RegistryError& e) {
        said << tr("Файл %1 не читается.").arg(Shown(file)) + " " + Details(e.what());
    } catch (const JournalError& e) {
        said << tr("Выгрузка не подтверждена.") + " " + Details(e.what());
    }
    // Confirming changes the registry state of entries, so under a filter by state rows can leave
    // the table here.
    Refresh();
    status_->setText(said.join(" ") + " " + status_->text());
}

void JournalWindow::AskConfirm() {
    const QString file = QFileDialog::getOpenFileName(this, tr("Файл, принятый реестром"), {},
                                                      tr("Файлы выгрузки (*.xml)"));
    if (!file.isEmpty()) {
        ConfirmUpload(Path(file));
    }
}

void JournalWindow::RefreshDue() {
    FitColumns(dueTable_);  // the titles at least, whatever follows
    if (!lab_) {
        // Empties the list, so that rows from an earlier reading do not stay under the request for
        // settings.
        dueModel_->SetEntries({}, clock_.Now());
        dueStatus_->setText(tr("Выберите настройки лаборатории: в них интервал между поверками."));
        return;
    }
    // One reading of the clock serves the list, the overdue marks and the status line, so midnight
    // passing in between cannot make them disagree.
    const LocalTime today = clock_.Now();
    try {
        // The file is read on each refresh, so a changed interval takes effect without choosing
        // the settings again.
        const int months = LoadLabSettings(*lab_).validityMonths;
        dueModel_->SetEntries(journal_.DueList(months, today, dueDays_->value()), today);
    } catch (const RegistryError& e) {
        // The old rows go, since they were worked out from an earlier reading of the settings or
        // the journal.
        dueModel_->SetEntries({}, today);
        dueStatus_->setText(tr("Настройки лаборатории не читаются.") + " " + Details(e.what()));
        return;
    } catch (const JournalError& e) {
        dueModel_->SetEntries({}, today);
        dueStatus_->setText(tr("Не удалось прочитать журнал.") + " " + Details(e.what()));
        return;
    }
    // Fitted again, as the new rows may need more width than the titles did.
    FitColumns(dueTable_);
    dueStatus_->setText(tr("Сегодня %1; подходит срок или просрочена поверка: %2.")
                            .arg(QString::fromStdString(DayText(today)))
                            .arg(dueModel_->rowCount()));
}

bool JournalWindow::ExportDue(const std::filesystem::path& file) {
    // Starts with one empty row, which takes the titles; a due list without entries still gives a
    // file with its heading.
    std::vector<std::vector<std::string>> rows(1);
    for (int c = 0; c < DueTableModel::kColumns; ++c) {
        rows[0].push_back(dueModel_->Title(c).toStdString());
    }
    for (int r = 0; r < dueModel_->rowCount(); ++r) {
        rows.emplace_back();
        for (int c = 0; c < DueTableModel::kColumns; ++c) {
            // Takes the cells from the model, so the file holds the list as last refreshed,
            // including the id that the printout leaves off.
            rows.back().push_back(dueModel_->Cell(r, c).toStdString());
        }
    }
    const bool written = ReplaceFileContents(file, CsvTable(rows));
    dueStatus_->setText(written ? tr("Сроки поверки записаны в %1.").arg(Shown(file))
                                : tr("Файл %1 не записан.").arg(Shown(file)));
    return written;
}

// Builds the printout as HTML from the due table's own titles and cells. Table texts are escaped,
// as an owner such as "A & B <C>" would otherwise be read as markup.
QString JournalWindow::DueDocument() const {
    QString html = "<html><body><h3>" +
                   tr("Сроки поверки на %1, дней вперёд: %2")
                       .arg(QString::fromStdString(DayText(clock_.Now())))
                       .arg(dueDays_->value())
                       .toHtmlEscaped() +
                   "</h3><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>";
    for (int c = 0; c < DueTableModel::kColumns - 1; ++c) {  // the id is for the screen only
        html += "<th>" + dueModel_->Title(c).toHtmlEscaped() + "</th>";
    }
    html += "</tr>";
    for (int r = 0; r < dueModel_->rowCount(); ++r) {
        html += "<tr>";
        // Must stop at the same column as the titles above, or the cells would no longer stand
        // under their headings.
        for (int c = 0; c < DueTableModel::kColumns - 1; ++c) {
            html += "<td>" + dueModel_->Cell(r, c).toHtmlEscaped() + "</td>";
        }
        html += "</tr>";
    }
    return html + "</table></body></html>";
}

std::optional<std::filesystem::path> JournalWindow::PrintDue() {
    // mkdtemp replaces the six X in place, so the name has to be a writable string, and afterwards
    // it holds the folder's real name. A new folder for each printout keeps an earlier one,
    // perhaps still open in a viewer, from being overwritten.
    std::string folder = (std::filesystem::temp_directory_path() / "tesmar-due-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        dueStatus_->setText(tr("Временная папка для печати не создана."));
        return std::nullopt;
    }
    const std::filesystem::path file =
        std::filesystem::path(folder) / ("due-" + DayText(clock_.Now()) + ".pdf");
    {
        // The block ends the writer's life, and with it the writing of the file, before the viewer
        // is given it.
        QPdfWriter writer(Shown(file));
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        QTextDocument document;
        document.setHtml(DueDocument());
        document.print(&writer);
    }
    // The file is kept and its path returned in both cases: a viewer may still be reading it, and
    // without one the operator needs the path.
    if (!opener_.Open(file)) {
        dueStatus_->setText(
            tr("Сроки поверки для печати записаны в %1; программы для просмотра нет.")
                .arg(Shown(file)));
    } else {
        dueStatus_->setText(tr("Сроки поверки для печати открыты: %1").arg(Shown(file)));
    }
    return file;
}

void JournalWindow::StartImport(const std::vector<std::filesystem::path>& folders) {
    // One import at a time: a second start would replace the importer whose steps are still
    // running.
    if (importer_) {
        return;
    }
    // The folders are scanned in full here, before the first step, so the number of pairs is known
    // for the progress bar.
    importer_ =
        std::make_unique<ProtocolImport>(journal_, ScanProtocolFolders(folders), benchIdentity_);
    progress_->setRange(0, static_cast<int>(importer_->Count()));
    progress_->setValue(0);
    progress_->show();
    cancel_->show();
    import_->setEnabled(false);
    status_->setText(tr("Импорт..."));
    // An interval of zero fires once the waiting events are handled, so painting and the cancel
    // button get their turn between steps. When no pair was found, the first tick already ends the
    // import and still names what was refused.
    importTicks_->start(0);
}

void JournalWindow::ImportSome() {
    try {
        // Done is asked before each step, as the last turn may have fewer pairs left: ten pairs
        // take turns of 4, 4 and 2.
        for (int i = 0; i < kPairsPerTurn && !importer_->Done(); ++i) {
            importer_->Step();
        }
    } catch (const JournalError& e) {
        // Copied first, because EndImport destroys the report it comes from.
        const std::size_t added = importer_->Report().added;
        EndImport(tr("Импорт прерван. Добавлено: %1.").arg(added) + " " + Details(e.what()));
        return;
    }
    progress_->setValue(static_cast<int>(importer_->Position()));
    if (importer_->Done()) {
        // Refers into the importer, so the text must be complete before EndImport is called.
        const ImportReport& report = importer_->Report();
        QString text = tr("Импорт: добавлено %1, уже в журнале %2, не принято %3.")
                           .arg(report.added)
                           .arg(report.alreadyThere)
                           .arg(report.refused.size());
        // Every file not taken is named.
        for (const ImportRefusal& refusal : report.refusals) {
            const QString file = Shown(refusal.file);
            const QString detail = QString::fromStdString(refusal.detail);
            switch (refusal.reason) {
                case ImportRefusal::Reason::FolderUnreadable:
                    text += " " + tr("Папка %1 не читается (подробности: %2).").arg(file, detail);
                    break;
                case ImportRefusal::Reason::NoProtocol:
                    text += " " + tr("%1: рядом нет протокола (.htm).").arg(file);
                    break;
                case ImportRefusal::Reason::Unreadable:
                    text += " " + tr("%1 не читается (подробности: %2).").arg(file, detail);
                    break;
                case ImportRefusal::Reason::NotTaken:
                    text += " " + tr("%1: журнал не принял (подробности: %2).").arg(file, detail);
                    break;
            }
        }
        EndImport(text);
    }
}

// The common end of an import, whether finished, cancelled or broken off. The timer stops before
// the importer goes, since ImportSome uses it without asking whether it is there.
void JournalWindow::EndImport(const QString& status) {
    importTicks_->stop();
    importer_.reset();
    progress_->hide();
    cancel_->hide();
    import_->setEnabled(true);
    // Comes after the reset above: the selection handler it sets off then finds no import and
    // enables the buttons for the restored rows.
    Refresh();
    status_->setText(status + " " + status_->text());
    // Sent last, when the window is ready for another import and the status line is complete.
    emit ImportFinished();
}

// Replaces the whole status line, so callers return straight after it or do nothing more that
// would overwrite the message.
void JournalWindow::Fail(const QString& doing, const std::exception& error) {
    status_->setText(doing + ". " + Details(error.what()));
}

}  // namespace tesmar
