/*
 * Walks the wizard to its last page with WalkToCompletion, presses Finish, and checks what is left
 * behind: the dialog's result, the files under "Protocol", the paths handed to the shell and the
 * messages shown. The harness stands in for the operator, the shell and the clock, while files are
 * really written to its folder. A PDF renderer or a journal is put into h.context before the walk.
 * No test here sets h.context.work, and the checks placed straight after click() count on Finish
 * having ended by then.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <filesystem>

#include <filesystem>
#include <string>
#include <string_view>

#include "tesmar/checks/completion.h"
#include "tesmar/core/operator_prompts.h"
#include "tesmar/journal/journal_delivery.h"
#include "tesmar/protocol/protocol_file.h"
#include "tesmar/protocol/protocol_writer.h"
#include "tesmar/ui/pages/completion_page.h"
#include "tests/support/file_bytes.h"
#include "tests/tesmar/ui/completion_walk.h"
#include "tests/tesmar/ui/sheet_harness.h"

namespace tesmar {
namespace {

using ::testing::ElementsAre;
using testing::ReadBytes;

// Blocks the protocol folder with a file of the same name until the operator presses Retry.
QString BlockProtocolFolder(const testing::SheetHarness& h) {
    const QString blocker = QDir(h.folder.path()).filePath("Protocol");
    // Opening for writing is what creates the empty file, and it is closed again when the function
    // returns. The caller gets the path so that it can remove the file later.
    QFile file(blocker);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return blocker;
}

TEST(CompletionPage, WarningInRedAndProtocolOutputCheckedByDefault) {
    testing::SheetHarness h;
    CCompletionPage* page = testing::WalkToCompletion(h);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->OutputBox()->isChecked());
    auto* warning = page->findChild<QLabel*>("warning");
    ASSERT_NE(warning, nullptr);
    EXPECT_EQ(warning->text(), "Внимание!   Снимите высокое напряжение со входов регистратора!");
    EXPECT_EQ(warning->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The red belongs to the label alone; a page whose own window colour turned red would fail
    // here.
    EXPECT_NE(page->palette().color(QPalette::Window), QColor(255, 0, 0));
    // The walk came here from the instruments page, so Back must lead there again.
    h.sheet->BackButton()->click();
    EXPECT_EQ(h.sheet->CurrentIndex(), kInstrumentsPage);
}

TEST(CompletionPage, UncheckedBoxFinishesWithoutAProtocol) {
    testing::SheetHarness h;
    CCompletionPage* page = testing::WalkToCompletion(h);
    ASSERT_NE(page, nullptr);
    // The box starts out checked, so a single click clears it, and the record must follow at once,
    // before Finish is pressed.
    page->OutputBox()->click();
    EXPECT_FALSE(h.record.protocolOutput);
    h.sheet->FinishButton()->click();
    EXPECT_EQ(h.sheet->result(), QDialog::Accepted);
    // Unlike the next test, this one keeps no progress file and scripts no answer: Finish closes
    // the wizard, opens nothing and does not even create the folder.
    EXPECT_TRUE(h.shell.opened.empty());
    EXPECT_FALSE(QDir(h.folder.path()).exists("Protocol"));
}

// With the box cleared, Finish asks before the verification goes; "Нет" stays on the page with
// the verification kept, "Да" lets it go.
TEST(CompletionPage, UncheckedBoxAsksBeforeTheVerificationGoes) {
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        testing::SheetHarness h;
        // Needed before the walk, so that there is a verification on disk for the question to be
        // about. The ASSERT below makes sure it exists before Finish could remove it.
        h.KeepProgress();
        CCompletionPage* page = testing::WalkToCompletion(h);
        ASSERT_NE(page, nullptr);
        page->OutputBox()->click();
        ASSERT_TRUE(std::filesystem::exists(h.progressFile->Path()));
        h.prompts.answers = {answer};
        h.sheet->FinishButton()->click();
        ASSERT_EQ(h.prompts.shown.size(), 1u);
        EXPECT_EQ(h.prompts.shown[0].text, kTextFinishWithoutProtocol);
        EXPECT_EQ(h.prompts.shown[0].buttons, MessageButtons::YesNo);
        // "No" leaves the sheet open and the progress file in place, "Yes" closes the one and
        // removes the other. The page index is the same either way, because closing does not turn
        // the page.
        EXPECT_EQ(h.sheet->isVisible(), answer == Answer::No);
        EXPECT_EQ(h.sheet->CurrentIndex(), kCompletionPage);
        EXPECT_EQ(std::filesystem::exists(h.progressFile->Path()), answer == Answer::No);
        EXPECT_FALSE(QDir(h.folder.path()).exists("Protocol"));
    }
}

TEST(CompletionPage, WithNothingToOpenTheProtocolTheOperatorIsToldWhereItIsBeforeTheEnd) {
    testing::SheetHarness h;
    ASSERT_NE(testing::WalkToCompletion(h), nullptr);
    // The shell still notes the path it was asked to open, so the test can take the protocol's
    // name from there although the opening fails.
    h.shell.succeed = false;
    bool wizardShownWhenTold = false;
    // Runs while the message is up. After click() returns the wizard has closed already, so its
    // visibility at the time of the message has to be noted here.
    h.prompts.onMessage = [&h, &wizardShownWhenTold](const std::string&) {
        wizardShownWhenTold = h.sheet->isVisible();
    };
    h.sheet->FinishButton()->click();
    ASSERT_EQ(h.shell.opened.size(), 1u);
    const std::filesystem::path written = h.shell.opened[0];
    EXPECT_EQ(written.parent_path(), QDir(h.folder.path()).filePath("Protocol").toStdString());
    EXPECT_TRUE(std::filesystem::exists(written));
    // ElementsAre with one element also demands that this is the only message. It has to name both
    // the protocol and the record beside it, since nothing was opened for the operator.
    EXPECT_THAT(h.prompts.Texts(),
                ElementsAre("Протокол поверки записан в файл\n" + written.string() +
                            "\nФайл записи поверки: " + RecordFileBeside(written).string()));
    EXPECT_TRUE(wizardShownWhenTold);
    EXPECT_EQ(h.sheet->result(), QDialog::Accepted);
}

// Leaves the answer to each message to onFailure, so that a test can change the disk between two
// attempts, and keeps the texts for checking. onFailure has to be set before the first message,
// because calling an empty std::function throws.
class RetryingPrompts final : public OperatorPrompts {
public:
    std::function<Answer()> onFailure;
    std::vector<std::string> texts;
    Answer Message(const std::string& text, MessageIcon icon, MessageButtons buttons,
                   const std::string& caption) override {
        // Stored before onFailure is called, so inside the callback texts.size() already counts
        // the message being answered: 1 at the first failure, 2 at the second.
        texts.push_back(text);
        EXPECT_EQ(icon, MessageIcon::Warning);
        EXPECT_EQ(buttons, MessageButtons::RetryCancel);
        EXPECT_EQ(caption, "Поверка");
        return onFailure();
    }
    std::optional<std::uint32_t> Password() override { return std::nullopt; }
    std::int32_t SerialNumber() override { return 1; }
    void SetWaitCursor(bool) override {}
};

TEST(CompletionPage, FailedWriteIsRetriedUntilTheCauseIsGoneOrCancelled) {
    for (const bool fixOnSecondRetry : {true, false}) {
        // Declared before the harness, which holds a pointer to it, so that it is destroyed after
        // the harness.
        RetryingPrompts retrying;
        testing::SheetHarness h(nullptr, &retrying);
        ASSERT_NE(testing::WalkToCompletion(h), nullptr);
        const QString blocker = BlockProtocolFolder(h);
        // The first message gets Retry with the blocker still there, so the second attempt fails
        // as well. At the second message the blocker is either removed and Retry lets the third
        // attempt succeed, or Cancel gives up. Both runs therefore show exactly two messages.
        retrying.onFailure = [&] {
            if (retrying.texts.size() < 2) {
                return Answer::Retry;
            }
            if (!fixOnSecondRetry) {
                return Answer::Cancel;
            }
            QFile::remove(blocker);
            return Answer::Retry;
        };
        h.sheet->FinishButton()->click();
        // The operator's text first, then each file with why it was not written.
        const std::string blocked = blocker.toStdString();
        // Only the start and the reason are matched, because the name of the protocol file comes
        // between them. Error 20 is ENOTDIR on Linux: a part of the path that should be a folder
        // is a file.
        const auto failure =
            ::testing::AllOf(::testing::StartsWith(
                                 "Ошибка записи файла протокола\nНе записан файл " + blocked + "/"),
                             ::testing::HasSubstr(": на месте папки находится файл (errno 20)"));
        EXPECT_THAT(retrying.texts, ElementsAre(failure, failure));
        EXPECT_EQ(h.sheet->result(), QDialog::Accepted) << "the wizard ends either way";
        // A protocol that was never written must not be opened, so the cancelled run leaves the
        // shell unused.
        EXPECT_EQ(h.shell.opened.size(), fixOnSecondRetry ? 1u : 0u);
    }
}

// The protocol and its record are written and opened; the PDF that could not join them is
// reported once, and the wizard ends.
TEST(CompletionPage, APdfThatCannotBeWrittenIsReportedAndTheProtocolStays) {
    testing::SheetHarness h;
    // Stands in for the real renderer: the HTML comes back with a PDF-like prefix, so that only
    // the writing of the file is at stake.
    h.context.protocol.pdf = [](std::string_view html) { return "%PDF " + std::string(html); };
    ASSERT_NE(testing::WalkToCompletion(h), nullptr);
    // The name is worked out as the page is expected to do it, from serial number 42 set by the
    // walk and from the harness's clock. The clock must therefore not be moved between here and
    // Finish.
    const std::filesystem::path protocol = std::filesystem::path(h.folder.path().toStdString()) /
                                           "Protocol" / FinalProtocolFileName(42, h.clock.Now());
    // A folder at the PDF's own path makes only that file fail, with error 21, EISDIR on Linux.
    // The call also creates "Protocol" itself, which the other two files go into.
    std::filesystem::create_directories(PdfFileBeside(protocol));  // in the PDF's way

    h.sheet->FinishButton()->click();

    ASSERT_EQ(h.prompts.shown.size(), 1u);
    // One message covers all three files in the order protocol, PDF, record, telling for each
    // whether it was written. It offers only Ok, so there is no second attempt as there is for the
    // protocol.
    EXPECT_EQ(h.prompts.shown[0].text,
              "Ошибка записи протокола в формате PDF\nЗаписан файл " + protocol.string() +
                  "\nНе записан файл " + PdfFileBeside(protocol).string() +
                  ": на месте файла находится папка (errno 21)\nЗаписан файл " +
                  RecordFileBeside(protocol).string());
    EXPECT_EQ(h.prompts.shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(h.sheet->result(), QDialog::Accepted);
    EXPECT_EQ(h.shell.opened, std::vector{protocol});
    EXPECT_TRUE(std::filesystem::exists(RecordFileBeside(protocol)));
}

TEST(CompletionPage, FinishWritesThePdfBesideTheProtocol) {
    testing::SheetHarness h;
    h.context.protocol.pdf = [](std::string_view html) { return "%PDF " + std::string(html); };
    ASSERT_NE(testing::WalkToCompletion(h), nullptr);

    h.sheet->FinishButton()->click();

    ASSERT_EQ(h.shell.opened.size(), 1u);
    EXPECT_TRUE(ReadBytes(PdfFileBeside(h.shell.opened[0])).starts_with("%PDF <html>"));
    EXPECT_TRUE(h.prompts.shown.empty());
}

// Finish hands the written protocol and record to the journal; an unreachable journal keeps the
// protocol written and the verification waiting, and the operator is told.
TEST(CompletionPage, FinishAddsTheVerificationToTheJournalOrLetsItWait) {
    for (const bool reachable : {true, false}) {
        testing::SheetHarness h;
        const std::filesystem::path folder = h.folder.path().toStdString();
        const JournalLocation location{JournalLocation::Kind::SQLite,
                                       (folder / "journal.sqlite").string()};
        JournalQueue queue(folder / "queue");
        // The opener runs when the delivery needs the journal, and throwing from it is how a
        // server that does not answer is played. It captures by reference, so reachable and
        // location must outlive the delivery.
        JournalDelivery delivery(
            [&]() -> std::unique_ptr<Journal> {
                if (!reachable) {
                    throw JournalError(JournalErrorCode::Unreachable, "server down");
                }
                return OpenJournal(location);
            },
            queue, {"bench-3", "petrov"});
        h.context.journal = &delivery;
        ASSERT_NE(testing::WalkToCompletion(h), nullptr);
        h.sheet->FinishButton()->click();

        ASSERT_EQ(h.shell.opened.size(), 1u) << "the protocol is written either way";
        // An entry that could not be delivered stays in the queue folder: 0 waiting after a
        // delivery, 1 after a failed one.
        EXPECT_EQ(queue.Waiting(), reachable ? 0u : 1u);
        // Opened directly from location and not through the delivery's opener, so that the journal
        // can be looked into in the unreachable run too, where it must hold nothing.
        const std::vector<JournalEntry> entries = OpenJournal(location)->Find({});
        ASSERT_EQ(entries.size(), reachable ? 1u : 0u);
        if (reachable) {
            EXPECT_TRUE(h.prompts.shown.empty());
            // Find supplies the id, and Get fetches the entry whose contents are compared.
            const JournalEntry entry = *OpenJournal(location)->Get(entries[0].id);
            EXPECT_EQ(entry.serialNumber, 42);
            EXPECT_EQ(entry.bench, "bench-3");
            EXPECT_EQ(entry.protocolName, h.shell.opened[0].filename().string());
            QFile record(QString::fromStdString(RecordFileBeside(h.shell.opened[0]).string()));
            ASSERT_TRUE(record.open(QIODevice::ReadOnly));
            // The journal must hold the very bytes of the record file on disk, not a record put
            // together a second time.
            EXPECT_EQ(entry.record, record.readAll().toStdString());
        } else {
            // The protocol is opened as usual, and the operator gets one warning about the
            // journal.
            ASSERT_EQ(h.prompts.shown.size(), 1u);
            EXPECT_THAT(h.prompts.shown[0].text, ::testing::HasSubstr("Журнал поверок недоступен"));
            EXPECT_EQ(h.prompts.shown[0].icon, MessageIcon::Warning);
        }
    }
}

}  // namespace
}  // namespace tesmar
