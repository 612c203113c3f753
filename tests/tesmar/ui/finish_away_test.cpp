// Finish writes the protocol, its PDF and record, and hands the entry to the journal on a work
// thread of its own, while the window's thread goes on handling events and alone asks the
// operator. Every case holds the work at a gate that only the window's thread can open, so
// Finish cannot end unless the window's thread kept running meanwhile.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tesmar/core/close_query.h"
#include "tesmar/journal/journal_delivery.h"
#include "tesmar/print/protocol_pdf.h"
#include "tesmar/protocol/protocol_file.h"
#include "tesmar/protocol/protocol_writer.h"
#include "tesmar/ui/adapters/work_thread.h"
#include "tesmar/ui/journal_at_start.h"
#include "tesmar/ui/pages/completion_page.h"
#include "tesmar/ui/widgets/progress_dialog.h"
#include "tests/support/file_bytes.h"
#include "tests/tesmar/ui/completion_walk.h"
#include "tests/tesmar/ui/sheet_harness.h"
#include "tests/tesmar/ui/thread_gate.h"

namespace tesmar {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ThreadGate;

// Notes the thread of every question to the operator; the answers are the scripted ones.
class ThreadNotingPrompts final : public OperatorPrompts {
public:
    Answer Message(const std::string& text, MessageIcon icon, MessageButtons buttons,
                   const std::string& caption) override {
        threads.insert(std::this_thread::get_id());
        return scripted.Message(text, icon, buttons, caption);
    }
    std::optional<std::uint32_t> Password() override {
        threads.insert(std::this_thread::get_id());
        return scripted.Password();
    }
    std::int32_t SerialNumber() override {
        threads.insert(std::this_thread::get_id());
        return scripted.SerialNumber();
    }
    void SetWaitCursor(bool on) override { scripted.SetWaitCursor(on); }

    testing::ScriptedPrompts scripted;
    std::set<std::thread::id> threads;
};

// A wizard whose verification is kept on disk, with a work thread and a SQLite journal, its PDF
// renderer and the journal's opener noting their threads and waiting at their gates, if given.
struct AwayBench {
    explicit AwayBench(OperatorPrompts* prompts = nullptr,
                       const std::optional<fs::path>& journalFolder = std::nullopt)
        : h(nullptr, prompts),
          location{JournalLocation::Kind::SQLite,
                   ((journalFolder ? *journalFolder : Folder()) / "journal.sqlite").string()},
          queue(Folder() / "queue"),
          delivery(
              [this]() -> std::unique_ptr<Journal> {
                  journalThread = std::this_thread::get_id();
                  if (journalGate && !journalGate->Pass()) {
                      ADD_FAILURE() << "the journal's gate was never opened";
                  }
                  return OpenJournal(location);
              },
              queue, {"bench-3", "petrov"}) {
        h.context.work = &work;
        h.context.journal = &delivery;
        h.context.protocol.pdf = [this](std::string_view html) {
            pdfThread = std::this_thread::get_id();
            if (pdfGate && !pdfGate->Pass()) {
                ADD_FAILURE() << "the PDF's gate was never opened";
            }
            return "%PDF " + std::string(html);
        };
    }

    fs::path Folder() const { return fs::path(h.folder.path().toStdString()); }

    // Keeps the verification on disk and opens the wizard on the completion page.
    CCompletionPage* OpenCompletion() {
        h.KeepProgress();
        return testing::WalkToCompletion(h);
    }

    // Carries on, in the data folder `data`, with a verification kept aside there, writing
    // beside the protocols of `protocols`.
    CCompletionPage* Resume(const fs::path& kept, const fs::path& data, const fs::path& protocols) {
        h.context.protocol.baseFolder = protocols;
        h.progressFile.emplace(data, h.context.prompts, h.clock);
        const ProgressMarks marks = StartOrCarryOn(*h.progressFile, kept, h.record, h.signalStates,
                                                   h.results, h.clock.Now());
        h.progress.emplace(*h.progressFile, h.record, h.signalStates, h.results, marks);
        h.context.progress = &*h.progress;
        EXPECT_TRUE(h.sheet->Open(marks.page));
        return h.Current<CCompletionPage>();
    }

    bool Closed() {
        return QTest::qWaitFor([this] { return !h.sheet->isVisible(); }, 60'000);
    }

    std::vector<JournalEntry> Entries() const { return OpenJournal(location)->Find({}); }

    // The sheet goes first, while what its work uses is still there: it waits for that work.
    ~AwayBench() { h.sheet.reset(); }
    AwayBench(const AwayBench&) = delete;
    AwayBench& operator=(const AwayBench&) = delete;

    testing::SheetHarness h;
    JournalLocation location;
    JournalQueue queue;
    JournalDelivery delivery;
    ThreadGate* pdfGate = nullptr;
    ThreadGate* journalGate = nullptr;
    std::atomic<std::thread::id> pdfThread{};
    std::atomic<std::thread::id> journalThread{};
    WorkThread work;  // last: it ends before anything its jobs use
};

std::vector<fs::path> FinalProtocols(const fs::path& base) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(ProtocolFolder(base), error)) {
        if (entry.path().extension() == ".htm" && entry.path().filename() != "tmp.htm") {
            found.push_back(entry.path());
        }
    }
    return found;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".json") {
            found.push_back(entry.path());
        }
    }
    return found;
}

TEST(FinishAway, TheFilesAndTheJournalAreWrittenAwayWhileTheWindowHandlesEvents) {
    AwayBench b;
    ThreadGate gate;
    b.pdfGate = &gate;
    CCompletionPage* page = b.OpenCompletion();
    ASSERT_NE(page, nullptr);
    const std::thread::id window = std::this_thread::get_id();

    // Only this timer opens the gate: Finish cannot end unless the window's events go on.
    bool firedDuringFinish = false;
    bool progressShown = false;
    QTimer::singleShot(0, [&] {
        firedDuringFinish = page->ExchangeRunning() && b.h.sheet->isVisible();
        progressShown = page->Progress() && page->Progress()->isVisible();
        gate.Open();
    });
    b.h.sheet->FinishButton()->click();
    EXPECT_TRUE(b.h.sheet->isVisible()) << "Finish goes on after the click";
    EXPECT_FALSE(b.h.sheet->FinishButton()->isEnabled());
    EXPECT_FALSE(b.h.sheet->BackButton()->isEnabled());
    EXPECT_FALSE(page->OutputBox()->isEnabled());
    b.h.sheet->FinishButton()->click();  // a second press does nothing

    ASSERT_TRUE(b.Closed());
    EXPECT_TRUE(firedDuringFinish);
    EXPECT_TRUE(progressShown) << "the progress dialog's look while Finish works";
    EXPECT_EQ(page->Progress(), nullptr);
    EXPECT_NE(b.pdfThread.load(), window);
    EXPECT_NE(b.journalThread.load(), window);
    EXPECT_EQ(b.h.sheet->result(), QDialog::Accepted);
    EXPECT_TRUE(b.h.prompts.shown.empty());

    ASSERT_EQ(b.h.shell.opened.size(), 1u) << "opened once, on the window's thread";
    const fs::path protocol = b.h.shell.opened[0];
    EXPECT_EQ(FinalProtocols(b.Folder()), std::vector{protocol});
    EXPECT_EQ(ReadBytes(PdfFileBeside(protocol)).substr(0, 5), "%PDF ");
    EXPECT_FALSE(fs::exists(b.h.progressFile->Path())) << "let go once the journal has it";
    // The journal's entry is the bytes on disk, though it never read them.
    const std::vector<JournalEntry> entries = b.Entries();
    ASSERT_EQ(entries.size(), 1u);
    const JournalEntry entry = *OpenJournal(b.location)->Get(entries[0].id);
    EXPECT_EQ(entry.record, ReadBytes(RecordFileBeside(protocol)));
    EXPECT_EQ(entry.protocol, ReadBytes(protocol));
    EXPECT_EQ(entry.protocolName, protocol.filename().string());
    EXPECT_EQ(entry.serialNumber, 42);
}

// The serial number and Retry are asked on the window's thread, between pieces of work done
// away from it; the retry writes the files once the folder is free.
TEST(FinishAway, AFailedWriteAsksRetryOnTheWindowsThread) {
    ThreadNotingPrompts prompts;
    AwayBench b(&prompts);
    ASSERT_NE(b.OpenCompletion(), nullptr);
    b.h.record.serialNumber = -1;  // no recorder told it
    prompts.scripted.serialNumbers = {77};
    const QString blocker = QDir(b.h.folder.path()).filePath("Protocol");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    std::vector<std::thread::id> pdfThreadsAtRetry;
    prompts.scripted.onMessage = [&](const std::string&) {
        pdfThreadsAtRetry.push_back(b.pdfThread.load());
        QFile::remove(blocker);
    };
    const std::thread::id window = std::this_thread::get_id();

    b.h.sheet->FinishButton()->click();
    ASSERT_TRUE(b.Closed());

    EXPECT_EQ(prompts.scripted.serialPrompts, 1);
    ASSERT_EQ(prompts.scripted.shown.size(), 1u);
    EXPECT_EQ(prompts.scripted.shown[0].buttons, MessageButtons::RetryCancel);
    EXPECT_THAT(
        prompts.scripted.shown[0].text,
        ::testing::StartsWith(std::string(ProtocolStatusText(ProtocolStatus::WriteFailed))));
    EXPECT_EQ(prompts.threads, std::set{window}) << "every question on the window's thread";
    ASSERT_EQ(pdfThreadsAtRetry.size(), 1u);
    EXPECT_NE(pdfThreadsAtRetry[0], window) << "the failed write was made away";
    EXPECT_NE(pdfThreadsAtRetry[0], std::thread::id{});
    ASSERT_EQ(b.h.shell.opened.size(), 1u);
    EXPECT_THAT(b.h.shell.opened[0].filename().string(), ::testing::HasSubstr("77"));
    EXPECT_EQ(b.Entries().size(), 1u);
    EXPECT_EQ(b.h.sheet->result(), QDialog::Accepted);
}

struct CloseCase {
    const char* name;
    bool duringJournal;       // else while the files are written
    bool byClosingTheWindow;  // else by Cancel
    Answer answer;
};

// Cancel or the window's close while Finish works asks "Закрыть программу?" while the work goes
// on. "Нет": Finish ends as if nothing was pressed. "Да": it stops once the work under way is
// done, the verification goes aside, and the next start that takes it back finishes it with the
// same protocol and one journal entry.
TEST(FinishAway, CancelOrCloseDuringFinishLosesNothing) {
    const CloseCase cases[] = {
        {"writing, Cancel, No", false, false, Answer::No},
        {"writing, Cancel, Yes", false, false, Answer::Yes},
        {"writing, close, No", false, true, Answer::No},
        {"writing, close, Yes", false, true, Answer::Yes},
        {"journal, Cancel, No", true, false, Answer::No},
        {"journal, Cancel, Yes", true, false, Answer::Yes},
        {"journal, close, No", true, true, Answer::No},
        {"journal, close, Yes", true, true, Answer::Yes},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        AwayBench b;
        ThreadGate gate;
        (c.duringJournal ? b.journalGate : b.pdfGate) = &gate;
        CCompletionPage* page = b.OpenCompletion();
        ASSERT_NE(page, nullptr);
        b.h.prompts.answers = {c.answer};
        b.h.sheet->FinishButton()->click();
        // The window's thread goes on while the work waits at its gate.
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Reached(); }, 60'000));
        if (c.byClosingTheWindow) {
            b.h.sheet->close();
        } else {
            b.h.sheet->CancelButton()->click();
        }
        EXPECT_TRUE(page->ExchangeRunning()) << "Finish goes on while the question is answered";
        // The verification is not touched while the work still has it.
        EXPECT_TRUE(fs::exists(b.h.progressFile->Path()));
        EXPECT_TRUE(b.h.sheet->isVisible());
        gate.Open();
        ASSERT_TRUE(b.Closed());
        ASSERT_FALSE(b.h.prompts.shown.empty());
        EXPECT_EQ(b.h.prompts.shown[0].text, kCloseQuestion);
        EXPECT_EQ(std::ranges::count_if(b.h.prompts.shown,
                                        [](const auto& s) { return s.text == kCloseQuestion; }),
                  1);

        const std::vector<fs::path> written = FinalProtocols(b.Folder());
        ASSERT_EQ(written.size(), 1u) << "the write under way is completed either way";
        const std::string bytes = ReadBytes(written[0]);
        if (c.answer == Answer::No) {
            EXPECT_EQ(b.h.sheet->result(), QDialog::Accepted);
            EXPECT_EQ(b.h.shell.opened, written);
            EXPECT_EQ(b.Entries().size(), 1u);
            EXPECT_FALSE(fs::exists(b.h.progressFile->Path()));
            continue;
        }
        EXPECT_EQ(b.h.sheet->result(), QDialog::Rejected);
        EXPECT_EQ(b.Entries().size(), c.duringJournal ? 1u : 0u);
        const std::vector<fs::path> aside = FilesIn(b.h.DataFolder() / kUnfinishedFolderName);
        ASSERT_EQ(aside.size(), 1u) << "the verification is kept aside";

        // A later start takes it back and finishes it: the same file, the same bytes, one entry.
        b.h.progress.reset();
        b.h.progressFile.reset();  // the first window's program has ended
        AwayBench later(nullptr, b.Folder());
        later.h.clock.now = {2026, 12, 15, 9, 12, 0};
        ASSERT_NE(later.Resume(aside[0], b.h.DataFolder(), b.Folder()), nullptr);
        later.h.sheet->FinishButton()->click();
        ASSERT_TRUE(later.Closed());
        EXPECT_EQ(later.h.sheet->result(), QDialog::Accepted);
        EXPECT_EQ(later.h.shell.opened, written);
        EXPECT_EQ(FinalProtocols(b.Folder()), written);
        EXPECT_EQ(ReadBytes(written[0]), bytes);
        EXPECT_EQ(b.Entries().size(), 1u);
        EXPECT_TRUE(FilesIn(b.h.DataFolder() / kUnfinishedFolderName).empty());
    }
}

// Finish ends while "Закрыть программу?" is still open: "Нет" closes the wizard as Finish's end
// would have; "Да" closes it too. Either way the wizard closes once, the verification finished:
// one protocol, one entry, nothing kept aside.
TEST(FinishAway, FinishEndingWhileTheCloseQuestionIsOpenClosesOnceWithTheVerificationFinished) {
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::No ? "No" : "Yes");
        AwayBench b;
        ThreadGate gate;
        b.journalGate = &gate;
        CCompletionPage* page = b.OpenCompletion();
        ASSERT_NE(page, nullptr);
        int closes = 0;
        QObject::connect(b.h.sheet.get(), &QDialog::finished, [&closes] { ++closes; });
        bool endedWhileAsked = false;
        b.h.prompts.onMessage = [&](const std::string& text) {
            if (text != kCloseQuestion) {
                return;
            }
            // The operator thinks it over while Finish ends.
            gate.Open();
            endedWhileAsked = QTest::qWaitFor([&] { return !page->ExchangeRunning(); }, 60'000) &&
                              b.h.sheet->isVisible();
        };
        b.h.prompts.answers = {answer};
        b.h.sheet->FinishButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Reached(); }, 60'000));
        b.h.sheet->CancelButton()->click();
        ASSERT_TRUE(b.Closed());
        EXPECT_TRUE(endedWhileAsked) << "the wizard waits for the answer";
        QTest::qWait(0);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(b.h.sheet->result(),
                  answer == Answer::No ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(FinalProtocols(b.Folder()).size(), 1u);
        EXPECT_EQ(b.Entries().size(), 1u);
        EXPECT_FALSE(fs::exists(b.h.progressFile->Path()));
        EXPECT_TRUE(FilesIn(b.h.DataFolder() / kUnfinishedFolderName).empty());
    }
}

// A PDF without the two things that differ from one printing to the next: its creation date
// and its document id.
std::string WithoutDateAndId(const std::string& pdf) {
    QByteArray bytes = QByteArray::fromStdString(pdf);
    static const QRegularExpression varying(R"(/CreationDate \([^)]*\)|/ID \[[^\]]*\])");
    QString latin = QString::fromLatin1(bytes);
    latin.remove(varying);
    return latin.toLatin1().toStdString();
}

// The PDF is printed on the work thread: Qt's text layout and PDF writer there give the very
// document the window's thread gives, every page of a protocol longer than several pages.
TEST(FinishAway, ThePdfPrintedOnTheWorkThreadIsTheOnePrintedOnTheWindowsThread) {
    std::string html = "<html><head><title>Протокол</title></head><body><h1>Протокол поверки</h1>";
    for (int section = 1; section <= 6; ++section) {
        html += "<h2>Раздел " + std::to_string(section) + "</h2><table border=\"1\">";
        for (int row = 1; row <= 40; ++row) {
            html += "<tr><td>Сигнал " + std::to_string(row) + "</td><td>" +
                    std::to_string(section * 1000 + row) + ",25</td><td>годен</td></tr>";
        }
        html += "</table><p>Заключение по разделу " + std::to_string(section) + ".</p>";
    }
    html += "<p>Дата: 15.12.2026</p></body></html>";

    const std::string here = ProtocolPdf(html);
    std::string away;
    std::atomic<std::thread::id> printedOn{};
    {
        WorkThread work;
        bool done = false;
        work.Post(
            [&] {
                printedOn = std::this_thread::get_id();
                away = ProtocolPdf(html);
            },
            [&](std::exception_ptr failure) {
                EXPECT_FALSE(failure);
                done = true;
            });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60'000));
    }
    EXPECT_NE(printedOn.load(), std::this_thread::get_id());
    // Several pages: the page breaks are laid out there too.
    const auto count = [&](const std::string& what) {
        std::size_t found = 0;
        for (auto at = here.find(what); at != std::string::npos; at = here.find(what, at + 1)) {
            ++found;
        }
        return found;
    };
    EXPECT_GE(count("/Type /Page") - count("/Type /Pages"), 3u);
    EXPECT_EQ(WithoutDateAndId(away), WithoutDateAndId(here));
}

// At start, the entries an earlier run left waiting go to the journal on the work thread while
// the window's thread goes on; the operator hears of an unreachable journal on the window's
// thread, and the entry keeps waiting.
TEST(FinishAway, TheStartsJournalDeliveryRunsAwayAndTellsOnTheWindowsThread) {
    QTemporaryDir folder;
    const fs::path base(folder.path().toStdString());
    JournalQueue queue(base / "queue");
    NewJournalEntry waiting;
    waiting.record = "{\"record\": 1}";
    waiting.protocol = "protocol";
    waiting.protocolName = "protocol.htm";
    waiting.serialNumber = 42;
    ASSERT_TRUE(queue.Put(waiting));
    ThreadGate gate;
    std::atomic<std::thread::id> opened{};
    JournalDelivery delivery(
        [&]() -> std::unique_ptr<Journal> {
            opened = std::this_thread::get_id();
            if (!gate.Pass()) {
                ADD_FAILURE() << "the journal's gate was never opened";
            }
            throw JournalError(JournalErrorCode::Unreachable, "server down");
        },
        queue, {"bench-3", "petrov"});
    ThreadNotingPrompts prompts;
    const std::thread::id window = std::this_thread::get_id();
    bool firedDuringDelivery = false;
    {
        WorkThread work;
        DeliverWaitingAtStart(work, delivery, prompts);
        // Only this timer opens the gate: the delivery cannot end unless the window's events go
        // on.
        QTimer::singleShot(0, [&] {
            firedDuringDelivery = prompts.scripted.shown.empty();
            gate.Open();
        });
        EXPECT_TRUE(prompts.scripted.shown.empty()) << "nothing is asked before the delivery";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.scripted.shown.empty(); }, 60'000));
    }
    EXPECT_TRUE(firedDuringDelivery);
    EXPECT_NE(opened.load(), window);
    EXPECT_NE(opened.load(), std::thread::id{});
    EXPECT_EQ(prompts.threads, std::set{window});
    ASSERT_EQ(prompts.scripted.shown.size(), 1u);
    EXPECT_THAT(prompts.scripted.shown[0].text, ::testing::HasSubstr("server down"));
    EXPECT_EQ(prompts.scripted.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(queue.Waiting(), 1u) << "the entry waits for the next run";
}

}  // namespace
}  // namespace tesmar
