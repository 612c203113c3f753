/*
 * Runs FinishVerification on real files in temporary folders, with scripted prompts, a recording
 * shell and a fake clock, and checks what is left on disk. A Start builds one wizard already at
 * its completion page, and its Finish() hands the record, the seams and a journal callback to
 * FinishVerification. The tests hold to one rule: the progress file goes once protocol and record
 * are written and the journal has its entry, or once the operator agrees to finish without a
 * protocol. Failures come from obstructed paths, a file size limit and exceptions thrown out of a
 * seam. A second Start on the same folder plays the next launch.
 */
#include "tesmar/checks/completion.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tesmar/core/wizard_navigation.h"
#include "tesmar/protocol/protocol_document.h"
#include "tesmar/protocol/protocol_file.h"
#include "tesmar/protocol/record_file.h"
#include "tesmar/protocol/windows1251.h"
#include "tests/support/fake_seams.h"
#include "tests/support/file_bytes.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;

// Stands for a SIGKILL at a point inside Finish: nothing after it runs.
struct Killed {};

// One start of the wizard at its completion page: the verification, the seams Finish reaches and
// the verification kept on disk (carried on from an earlier start when there is one).
struct Start {
    // beforePdf runs at the moment the PDF is asked for, so a test can throw from there. A
    // default-constructed function means nothing happens at that point.
    Start(const fs::path& home, testing::FakeClock& clock, std::function<void()> beforePdf = {})
        : file(home / "data", prompts, clock),
          protocol{home / "bench", clock, prompts, shell, [beforePdf](std::string_view html) {
                       if (beforePdf) {
                           beforePdf();
                       }
                       return "%PDF " + std::string(html);
                   }} {
        // Only the base folder is made here. The protocol folder inside it is left to Finish,
        // which lets a test put an obstacle in its place first.
        fs::create_directories(home / "bench");
        record.kind = VerificationKind::Periodic;
        record.frequency[2].AddSample(50.02);
        steps.temperature = "23";
        // The sample values above are set before this call, so they are what a first start works
        // with. When the folder already holds a progress file, the kept verification takes over,
        // which is how a second Start gets a serial number that this constructor never sets.
        marks = StartOrCarryOn(file, std::nullopt, record, states, steps, clock.Now());
        keeper.emplace(file, record, states, steps, marks);
        // Reaching the page puts the progress file on disk with the completion page in it. The
        // tests of failed writes rely on that file being there to be kept.
        keeper->PageReached(kCompletionPage);
    }

    // Calls the code under test with this start's own objects. The lambda is the journal: it runs
    // after the protocol and the record are written, since it reads both files back. Its empty
    // return goes with the outcome where the verification is let go.
    FinishEnd Finish() {
        return FinishVerification(
            {record, steps, states, protocol, &*keeper,
             [this](const FinishedProtocol& written) {
                 // The entry is noted before afterJournal can throw, so an entry offered just
                 // before a kill still counts when the entries of two starts are compared.
                 journal.push_back(ReadBytes(RecordFileBeside(written.protocol)));
                 // The journal's bytes are the ones on disk.
                 EXPECT_EQ(written.recordText, journal.back());
                 EXPECT_EQ(written.protocolBytes, ReadBytes(written.protocol));
                 // Throwing here leaves Finish after the journal has the entry but before Finish
                 // learns of it, the one moment at which the next start may offer the entry again.
                 if (afterJournal) {
                     afterJournal();
                 }
                 return std::string();
             }},
            prompts);
    }

    fs::path Protocols() const { return ProtocolFolder(protocol.baseFolder); }
    // Lists the .htm files in the protocol folder, leaving out the PDF and the record beside them.
    // The error_code form gives an empty list when the folder does not exist, which is the normal
    // state after finishing without a protocol; the throwing form would end the test instead.
    std::vector<fs::path> Finals() const {
        std::vector<fs::path> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(Protocols(), error)) {
            if (entry.path().extension() == ".htm") {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    // Declaration order matters from here on. Members are built in this order, and file and
    // protocol are given prompts and shell, so these two must come first.
    testing::ScriptedPrompts prompts;
    testing::RecordingShell shell;
    ProgressFile file;
    ProtocolEnvironment protocol;
    VerificationRecord record;
    SignalStateTable states;
    StepResults steps;
    ProgressMarks marks;
    // Optional because it can be built only in the constructor body, once StartOrCarryOn has
    // returned the marks. Standing after the members it is given, it is also destroyed before
    // them.
    std::optional<ProgressKeeper> keeper;
    std::vector<std::string> journal;  // the record of every entry offered to the journal
    std::function<void()> afterJournal;
};

// The clock belongs to the fixture and not to a Start, so two starts in one test share it and time
// can be moved between them. Tests that loop over cases make a folder for each case, so files of
// one case cannot satisfy the checks of the next.
class FinishTest : public ::testing::Test {
protected:
    testing::TempFolder home;
    testing::FakeClock clock;
};

// The plain path without trouble: no message is shown, the journal gets exactly one entry equal to
// the record file on disk, and the progress file is gone at the end.
TEST_F(FinishTest, WritesOpensHandsToTheJournalAndOnlyThenLetsTheVerificationGo) {
    Start s(home.path(), clock);
    s.record.serialNumber = 42;
    EXPECT_EQ(s.Finish(), FinishEnd::Close);
    ASSERT_EQ(s.shell.opened.size(), 1u);
    const fs::path protocol = s.shell.opened[0];
    EXPECT_TRUE(fs::exists(protocol));
    EXPECT_TRUE(fs::exists(PdfFileBeside(protocol)));
    EXPECT_EQ(s.journal, std::vector{ReadBytes(RecordFileBeside(protocol))});
    EXPECT_FALSE(fs::exists(s.file.Path()));
    EXPECT_TRUE(s.prompts.shown.empty());
}

// Clearing the box discards typed data, so one Yes/No question stands before it. No returns to the
// page with the progress file intact; Yes closes and removes it. Under either answer nothing is
// written, nothing reaches the journal and no serial number is asked for, although none was set.
TEST_F(FinishTest, WithTheBoxClearedItAsksBeforeTheVerificationGoes) {
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        testing::TempFolder place;
        Start s(place.path(), clock);
        s.record.protocolOutput = false;
        s.prompts.answers = {answer};
        EXPECT_EQ(s.Finish(), answer == Answer::Yes ? FinishEnd::Close : FinishEnd::Stay);
        ASSERT_EQ(s.prompts.shown.size(), 1u);
        EXPECT_EQ(s.prompts.shown[0].text,
                  "Флажок \"Вывести протокол поверки\" снят: протокол не будет записан, а "
                  "введенные данные поверки будут удалены. Завершить поверку без протокола?");
        EXPECT_EQ(s.prompts.shown[0].buttons, MessageButtons::YesNo);
        EXPECT_EQ(fs::exists(s.file.Path()), answer == Answer::No);
        EXPECT_TRUE(s.Finals().empty());
        EXPECT_TRUE(s.journal.empty());
        EXPECT_EQ(s.prompts.serialPrompts, 0);
    }
}

// Whatever stands in the way of the protocol or the record, and whatever the operator answers,
// the verification is kept: every file is named with the reason it failed, each one that can be
// written is written, and after Cancel the operator hears where the verification waits.
TEST_F(FinishTest, AFailedWriteKeepsTheVerificationWhateverTheAnswer) {
    // Says which path is obstructed before Finish starts. The head of the error message and the
    // expected reason are both chosen from it further down.
    enum class Block { ProtocolFolder, Protocol, Record };
    struct Case {
        const char* name;
        Block block;
        std::vector<Answer> answers;  // to the write error, in turn
        // When true, the obstacle is removed while the second error message is up, so the second
        // Retry is the one that succeeds.
        bool unblockAtSecondRetry;
    };
    const Case cases[] = {
        {"folder, cancel", Block::ProtocolFolder, {Answer::Cancel}, false},
        {"folder, retry twice, cancel",
         Block::ProtocolFolder,
         {Answer::Retry, Answer::Retry, Answer::Cancel},
         false},
        {"protocol, cancel", Block::Protocol, {Answer::Cancel}, false},
        {"record, cancel", Block::Record, {Answer::Cancel}, false},
        {"protocol, retry once freed", Block::Protocol, {Answer::Retry, Answer::Retry}, true},
        {"record, retry once freed", Block::Record, {Answer::Retry, Answer::Retry}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::TempFolder place;
        Start s(place.path(), clock);
        s.record.serialNumber = 42;
        // The file name follows from the serial number and the clock, which stands still here, so
        // the test knows the path before Finish creates it and can block it.
        const fs::path protocol = s.Protocols() / FinalProtocolFileName(42, clock.now);
        const fs::path blocked = c.block == Block::ProtocolFolder ? s.Protocols()
                                 : c.block == Block::Protocol     ? protocol
                                                                  : RecordFileBeside(protocol);
        // A regular file where a folder is needed gives ENOTDIR (20), and a folder where a file is
        // to be written gives EISDIR (21). Both fail whatever the user's rights are, which
        // removing write permission would not do for root.
        if (c.block == Block::ProtocolFolder) {
            std::ofstream(blocked) << "a file in the folder's place";
        } else {
            fs::create_directories(blocked);
        }
        int errors = 0;
        s.prompts.onMessage = [&](const std::string& text) {
            // Counts write errors only; the closing message about the unfinished verification is
            // excluded. The order of the conditions matters: the increment comes before the
            // unblock flag, so errors are counted in every case, including those where the
            // obstacle stays.
            if (text.find("Не записан файл") != std::string::npos &&
                text.find("Поверка не завершена") == std::string::npos && ++errors == 2 &&
                c.unblockAtSecondRetry) {
                fs::remove_all(blocked);
            }
        };
        s.prompts.answers.assign(c.answers.begin(), c.answers.end());

        EXPECT_EQ(s.Finish(), FinishEnd::Close) << "the wizard ends either way";

        const std::string head = c.block == Block::Record ? "Ошибка записи файла записи поверки\n"
                                                          : "Ошибка записи файла протокола\n";
        const std::string reason = c.block == Block::ProtocolFolder
                                       ? ": на месте папки находится файл (errno 20)"
                                       : ": на месте файла находится папка (errno 21)";
        // Takes the write errors to be the first messages shown. That holds because the serial
        // number is already set and no other question comes before them. Each message must name
        // all three files, whichever of them failed.
        for (int i = 0; i < errors; ++i) {
            const auto& shown = s.prompts.shown[static_cast<std::size_t>(i)];
            EXPECT_TRUE(shown.text.starts_with(head)) << shown.text;
            EXPECT_EQ(shown.buttons, MessageButtons::RetryCancel);
            EXPECT_EQ(shown.icon, MessageIcon::Warning);
            for (const fs::path& file :
                 {protocol, PdfFileBeside(protocol), RecordFileBeside(protocol)}) {
                EXPECT_NE(shown.text.find(file.string()), std::string::npos)
                    << "names " << file << ": " << shown.text;
            }
            // When the folder itself is blocked, the obstructed path is not one of the three
            // files, so the line that pairs a file with its reason cannot be built from it and
            // only the reason is looked for.
            if (c.block != Block::ProtocolFolder) {
                EXPECT_NE(shown.text.find("Не записан файл " + blocked.string() + reason),
                          std::string::npos)
                    << shown.text;
            } else {
                EXPECT_NE(shown.text.find(reason), std::string::npos) << shown.text;
            }
        }
        if (c.block == Block::Record) {
            EXPECT_TRUE(fs::is_regular_file(protocol)) << "the protocol is written all the same";
        }
        if (c.block == Block::Protocol) {
            EXPECT_TRUE(fs::is_regular_file(RecordFileBeside(protocol)))
                << "the record is written all the same";
        }
        // Two errors, then success: the protocol is opened once and the journal has one entry, so
        // the failed attempts offered nothing. The checks below are for a verification that was
        // kept and do not apply.
        if (c.unblockAtSecondRetry) {
            EXPECT_EQ(errors, 2);
            EXPECT_EQ(s.shell.opened, std::vector{protocol});
            EXPECT_EQ(s.journal.size(), 1u);
            EXPECT_FALSE(fs::exists(s.file.Path()));
            continue;
        }
        // One error message for each answer: Retry, Retry, Cancel gives three. A smaller count
        // would mean that a Retry did not try again.
        EXPECT_EQ(errors, static_cast<int>(c.answers.size()));
        EXPECT_TRUE(s.journal.empty());
        EXPECT_TRUE(s.shell.opened.empty());
        // Kept for the next start, which carries it on from Finish.
        ASSERT_TRUE(fs::exists(s.file.Path()));
        const VerificationInProgress kept = ParseProgressFile(ReadBytes(s.file.Path()));
        EXPECT_EQ(kept.steps.temperature, "23");
        EXPECT_EQ(kept.record.serialNumber, 42);
        EXPECT_EQ(ResumePage(kept), kCompletionPage);
        const auto& told = s.prompts.shown.back();
        EXPECT_TRUE(told.text.starts_with("Поверка не завершена.\n")) << told.text;
        EXPECT_NE(
            told.text.find("Введенные данные поверки сохранены в файле\n" + s.file.Path().string() +
                           "\nПоверка будет предложена для продолжения при следующем "
                           "запуске программы."),
            std::string::npos)
            << told.text;
        EXPECT_EQ(told.buttons, MessageButtons::Ok);
        s.keeper->Save();
        // The expected text can be built byte for byte because the clock has not moved, so the
        // save time in the marks is still clock.now.
        EXPECT_EQ(ReadBytes(s.file.Path()),
                  ProgressFileText(s.record, s.states, s.steps,
                                   ProgressMarks{kCompletionPage, s.marks.started, clock.now}))
            << "nothing is saved after Finish";
    }
}

// A disk full at Finish, with room for the record but not for the protocol: the record is
// written, the protocol is said to be missing and why, and Cancel keeps the verification.
TEST_F(FinishTest, ADiskFullAtFinishKeepsTheVerification) {
    Start s(home.path(), clock);
    s.record.serialNumber = 42;
    // Every signal of both schemes measured: the protocol's tables outgrow the record's samples.
    s.steps.inspectionConfirmed = true;
    s.states.SetShown(SignalPage::Triangle);
    s.states.SetShown(SignalPage::Star);
    // Fills every table cell the protocol prints. Signal 2 ends with two frequency samples, since
    // Start already gave it one; the other signals have one each.
    for (int signal = 0; signal < kVoltageSignalCount; ++signal) {
        s.states.SetState(signal, SignalState::Passed);
        s.record.frequency[static_cast<std::size_t>(signal)].AddSample(50.0);
        s.record.k0u[static_cast<std::size_t>(signal)].AddSample(0.1);
        s.record.k2u[static_cast<std::size_t>(signal)].AddSample(0.1);
        for (int phase = 0; phase < kPhaseCount; ++phase) {
            s.record.deviation[static_cast<std::size_t>(phase)][static_cast<std::size_t>(signal)]
                .AddSample(0.05);
        }
    }
    // Saved before the limit is set, because the limit applies to every file this process writes
    // afterwards, the progress file included.
    s.keeper->Save();
    // Both sizes are worked out from the same data and the same clock reading that Finish will
    // use. The HTML is measured after conversion to Windows-1251, where a Cyrillic letter takes
    // one byte and not the two of UTF-8.
    const std::size_t record = RecordFileText(s.record, s.steps, s.states, clock.now).size();
    const std::size_t html = HtmlToWindows1251(ProtocolDocument({s.record, s.steps, s.states},
                                                                ProtocolForm::Final, clock.now))
                                 .size();
    ASSERT_LT(record, html) << "the record must fit where the protocol does not";

    // No file may grow past the record's size from here on, as on a disk that is full then.
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Once ignored, the write
    // fails with EFBIG instead (errno 27, the number expected in the message below).
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit full = before;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be put back
    // without privileges. A file of exactly this many bytes still fits, which is why the record
    // gets through.
    full.rlim_cur = record;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    // "Отмена" at the write error, whatever else is said before it.
    s.prompts.onMessage = [&s](const std::string& text) {
        if (text.starts_with("Ошибка записи файла протокола")) {
            s.prompts.answers = {Answer::Cancel};
        }
    };
    const FinishEnd end = s.Finish();
    // Restored before any check, since the limit holds for the whole process and could cut off a
    // test report or break later tests. For the same reason no ASSERT, which would return early,
    // stands between setting and restoring it.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(end, FinishEnd::Close);
    const fs::path protocol = s.Protocols() / FinalProtocolFileName(42, clock.now);
    // Not even a truncated protocol may remain under the final name, while the record beside it
    // must load back whole.
    EXPECT_FALSE(fs::exists(protocol));
    EXPECT_EQ(LoadRecordFile(RecordFileBeside(protocol)).steps.temperature, "23");
    std::vector<std::string> texts = s.prompts.Texts();
    const auto error = std::find_if(texts.begin(), texts.end(), [](const std::string& text) {
        return text.starts_with("Ошибка записи файла протокола\n");
    });
    ASSERT_NE(error, texts.end());
    EXPECT_NE(
        error->find("Не записан файл " + protocol.string() + ": слишком большой файл (errno 27)"),
        std::string::npos)
        << *error;
    EXPECT_NE(error->find("Записан файл " + RecordFileBeside(protocol).string()), std::string::npos)
        << *error;
    ASSERT_TRUE(fs::exists(s.file.Path()));
    // Signal 17 was sampled only in the loop above, so a count of 1 shows that the kept file holds
    // the full measurements and not just what Start put in.
    EXPECT_EQ(ParseProgressFile(ReadBytes(s.file.Path())).record.frequency[17].count, 1);
    EXPECT_NE(texts.back().find(s.file.Path().string()), std::string::npos) << texts.back();
}

// Killed anywhere inside Finish and finished again by a later start, minutes later: the same
// protocol file, the same record and the same journal entry, never a second one.
TEST_F(FinishTest, FinishedAgainAfterAKillItWritesTheSameFilesAndTheSameEntry) {
    // Three moments in the order of the work: the .htm exists but the PDF does not, the operator
    // is being told where the files are, and the journal has just received the entry.
    enum class Kill { BeforePdf, AtOpening, AfterJournal };
    for (const Kill kill : {Kill::BeforePdf, Kill::AtOpening, Kill::AfterJournal}) {
        testing::TempFolder place;
        std::string protocolBytes;
        fs::path protocol;
        std::vector<std::string> offered;
        {
            // Declared ahead of s because the lambda refers to it. The exchange disarms it as it
            // throws, so it fires once at most.
            bool armed = kill == Kill::BeforePdf;
            Start s(place.path(), clock, [&armed] {
                if (std::exchange(armed, false)) {
                    throw Killed{};
                }
            });
            s.prompts.serialNumbers = {4321};  // no recorder told it: asked once
            if (kill == Kill::AtOpening) {
                // A shell that cannot open the protocol makes Finish show a message, and the throw
                // comes from there. With a working shell there would be no message to throw from.
                s.shell.succeed = false;
                s.prompts.onMessage = [](const std::string& text) {
                    if (text.starts_with("Протокол поверки записан в файл")) {
                        throw Killed{};
                    }
                };
            }
            if (kill == Kill::AfterJournal) {
                s.afterJournal = [] { throw Killed{}; };
            }
            EXPECT_THROW(s.Finish(), Killed);
            offered = s.journal;
            // At each of the three moments the protocol is already in place under its final name,
            // so its bytes can be kept for comparison.
            ASSERT_EQ(s.Finals().size(), 1u);
            protocol = s.Finals()[0];
            protocolBytes = ReadBytes(protocol);
        }
        // The file name depends on the time. If the second start used its own clock reading, it
        // would write a second protocol seven minutes later; equal paths and bytes show that the
        // first finishing time is reused.
        clock.now.minute += 7;
        Start again(place.path(), clock);
        EXPECT_EQ(again.marks.page, kCompletionPage);
        // The number was typed during the start that was killed, so it must have been saved before
        // the PDF was made. That is also why the second start asks for none.
        EXPECT_EQ(again.record.serialNumber, 4321);
        EXPECT_EQ(again.Finish(), FinishEnd::Close);
        EXPECT_EQ(again.prompts.serialPrompts, 0);
        EXPECT_EQ(again.Finals(), std::vector{protocol});
        EXPECT_EQ(ReadBytes(protocol), protocolBytes);
        // Joins the entries of both starts. After a kill behind the journal the same text may be
        // there twice; the set reduces equal texts to one, so a size of 1 allows a repeat but no
        // differing entry.
        offered.insert(offered.end(), again.journal.begin(), again.journal.end());
        ASSERT_FALSE(offered.empty());
        EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()).size(), 1u)
            << "one entry, offered again at most";
        EXPECT_EQ(offered.front(), ReadBytes(RecordFileBeside(protocol)));
        EXPECT_FALSE(fs::exists(again.file.Path()));
        clock.now.minute -= 7;
    }
}

// Nothing opens the protocol, or the PDF cannot be written: the operator is told where every file
// is, and why the one missing is.
TEST_F(FinishTest, TheMessagesAfterFinishNameEveryFile) {
    // The shell fails in both rounds, yet exactly one message is expected. With the PDF blocked,
    // its error already names every file, so the message about where the protocol was written is
    // not shown as well.
    for (const bool pdfBlocked : {false, true}) {
        testing::TempFolder place;
        Start s(place.path(), clock);
        s.record.serialNumber = 42;
        s.shell.succeed = false;
        const fs::path protocol = s.Protocols() / FinalProtocolFileName(42, clock.now);
        if (pdfBlocked) {
            fs::create_directories(PdfFileBeside(protocol));
        }
        EXPECT_EQ(s.Finish(), FinishEnd::Close);
        ASSERT_EQ(s.prompts.shown.size(), 1u);
        const auto& told = s.prompts.shown[0];
        if (pdfBlocked) {
            EXPECT_EQ(told.text, "Ошибка записи протокола в формате PDF\nЗаписан файл " +
                                     protocol.string() + "\nНе записан файл " +
                                     PdfFileBeside(protocol).string() +
                                     ": на месте файла находится папка (errno 21)\nЗаписан файл " +
                                     RecordFileBeside(protocol).string());
            EXPECT_EQ(told.icon, MessageIcon::Warning);
        } else {
            EXPECT_EQ(told.text,
                      "Протокол поверки записан в файл\n" + protocol.string() +
                          "\nв формате PDF: " + PdfFileBeside(protocol).string() +
                          "\nФайл записи поверки: " + RecordFileBeside(protocol).string());
            EXPECT_EQ(told.icon, MessageIcon::Information);
        }
        EXPECT_EQ(s.journal.size(), 1u) << "a missing PDF keeps nothing from the journal";
        EXPECT_FALSE(fs::exists(s.file.Path()));
    }
}

}  // namespace
}  // namespace tesmar
