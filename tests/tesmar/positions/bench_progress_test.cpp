/*
 * Checks that a bench of verification positions survives being saved as text and resumed, and that
 * unreadable text is refused with a reason. The main path builds a bench from seeded random
 * settings, fills it, turns it into text, parses that text, builds a second bench from the parsed
 * settings and carries the saved data on into it. The two benches are then compared position by
 * position, so the order of parse, build and carry on matters. The later tests send the same data
 * through ProgressFile in a temporary folder, with scripted prompts standing in for the operator,
 * to check what is left on disk and what the operator is asked.
 */
#include "tesmar/positions/bench_progress.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tesmar/core/wizard_navigation.h"
#include "tesmar/protocol/record_file.h"
#include "tests/support/fake_seams.h"
#include "tests/support/file_bytes.h"
#include "tests/tesmar/protocol/temp_folder.h"

namespace tesmar {
namespace {

// Saving and resuming never talks to a recorder.
class NoLine final : public RecorderLine {
public:
    // Any request marks the test as failed, but ADD_FAILURE does not stop it, and the callback is
    // dropped without being called.
    void Send(const Request&, Answered) override {
        ADD_FAILURE() << "a saved bench sent a request";
    }
};

// For tests in which the operator must not be asked anything. Only a message counts as a failure;
// the password, serial number and wait cursor calls are answered quietly with neutral values.
class NoPrompts final : public OperatorPrompts {
public:
    Answer Message(const std::string& text, MessageIcon, MessageButtons,
                   const std::string&) override {
        ADD_FAILURE() << "asked: " << text;
        return Answer::Cancel;
    }
    std::optional<std::uint32_t> Password() override { return std::nullopt; }
    std::int32_t SerialNumber() override { return -1; }
    void SetWaitCursor(bool) override {}
};

// The tests declare the prompts before the bench, so the prompts are destroyed after it. The line
// factory ignores its settings and hands out a fresh NoLine whenever it is called.
std::unique_ptr<Bench> MakeBench(const std::vector<PositionSettings>& settings,
                                 OperatorPrompts& prompts) {
    return std::make_unique<Bench>(settings, prompts,
                                   [](const LineSettings&) { return std::make_unique<NoLine>(); });
}

// A bench as a run may leave it: random positions on shared and separate lines, random results,
// entries, states and faults.
struct GeneratedBench {
    // One generator serves the constructor and Fill, so the order of the draws is part of what a
    // seed means: adding a draw changes everything after it. The standard leaves the algorithms of
    // shuffle and uniform_int_distribution to the library, so a seed may give another bench
    // elsewhere. Tests that need more than one position therefore assert it.
    explicit GeneratedBench(unsigned seed) : random(seed) {
        const int count = Pick(1, kMaxPositions);
        // No more lines than positions, but the positions pick their line at random, so a line may
        // end up with none.
        const int lines = Pick(1, count);
        // Numbers 1..8, some skipped.
        std::vector<int> numbers;
        for (int n = 1; n <= kMaxPositions; ++n) {
            numbers.push_back(n);
        }
        std::shuffle(numbers.begin(), numbers.end(), random);
        // Shuffling, cutting and sorting gives distinct numbers in ascending order: with count 3
        // the shuffled list may start 7, 2, 5, which becomes 2, 5, 7.
        numbers.resize(static_cast<std::size_t>(count));
        std::sort(numbers.begin(), numbers.end());
        const char* rates[] = {"115200", "57600", "38400"};
        // The rate is drawn once per line and not per position, so that positions sharing a port
        // agree on its speed.
        std::vector<std::string> lineRate;
        for (int l = 0; l < lines; ++l) {
            lineRate.push_back(rates[Pick(0, 2)]);
        }
        // The addresses already given out on each port. The size of a set also tells how many
        // positions that line carries.
        std::map<std::string, std::set<int>> taken;
        for (int number : numbers) {
            int line = Pick(0, lines - 1);
            std::string port = "COM" + std::to_string(line + 1);
            // Five positions at most on a shared line, which every speed here carries; the rest go
            // to a line of their own.
            if (taken[port].size() >= 5) {
                // Shared lines are COM1 to COM8 at most, while these are COM11 to COM18, one per
                // position number, so the new port cannot clash. Position 7 goes to COM17, for
                // example.
                port = "COM" + std::to_string(10 + number);
                line = -1;
            }
            int address = Pick(1, 255);
            // insert reports false for an address already on this port, and another is drawn. It
            // ends because a port holds at most five of the 255 addresses.
            while (!taken[port].insert(address).second) {
                address = Pick(1, 255);
            }
            // A line of -1 marks a position moved to its own port, which has no entry in lineRate
            // and takes a fixed speed.
            const std::string rate =
                line >= 0 ? lineRate[static_cast<std::size_t>(line)] : std::string("115200");
            // About one address in four gets a leading space, such as " 17". BenchProblems has to
            // accept it, and the connection must still compare equal after a round trip.
            settings.push_back(
                {number, {rate, port, (Pick(0, 3) == 0 ? " " : "") + std::to_string(address)}});
        }
        marks.page = Pick(kIntroPage, kCompletionPage);
        // Days stop at 28 so that the date exists in whichever month was drawn. Values in braces
        // are evaluated left to right, so the draws keep their order.
        marks.started = {2026, Pick(1, 12), Pick(1, 28), Pick(0, 23), Pick(0, 59), 0};
        if (Pick(0, 2) == 0) {
            // Present in about one bench in three, so both a set and an unset finishing time are
            // saved. January allows days up to 31, and 2027 puts it after any start.
            marks.finishing = LocalTime{2027, 1, Pick(1, 31), Pick(0, 23), Pick(0, 59), 0};
        }
    }

    // Both ends are included, so Pick(0, 3) == 0 holds one time in four.
    int Pick(int min, int max) { return std::uniform_int_distribution<int>(min, max)(random); }

    // Gives 0.00 to 999.99 in steps of a hundredth.
    double Sample() { return Pick(0, 99999) / 100.0; }

    // Walks the bench's own positions and not the settings list, so it also suits a bench built
    // after the settings were cut down to one.
    void Fill(Bench& bench) {
        // Quotes, a line break, braces, brackets and Cyrillic letters must all come through the
        // text format unchanged. The empty string checks a fault that has no words of its own.
        const char* faults[] = {"Таймаут приема пакета", "Modbus: Exeption 6",
                                "Ошибка пароля \"1\"\nи {скобки} [1,2]", ""};
        for (BenchPosition* p : bench.Positions()) {
            VerificationRecord& r = p->record;
            r.kind = Pick(0, 1) ? VerificationKind::Primary : VerificationKind::Periodic;
            r.serialNumber = Pick(-1, 99999);
            // About one position in four has a page to return to, drawn from those before the
            // instruments page. The others hold kNoReturnPage.
            r.returnPageIndex =
                Pick(0, 3) == 0 ? Pick(kIntroPage, kInstrumentsPage - 1) : kNoReturnPage;
            // Up to 20 samples are scattered at random, so some accumulators stay empty and others
            // may hold several samples.
            for (int i = Pick(0, 20); i > 0; --i) {
                r.frequency[static_cast<std::size_t>(Pick(0, kFrequencyAccumulators - 1))]
                    .AddSample(Sample());
            }
            for (int i = Pick(0, 5); i > 0; --i) {
                r.HarmonicAt(Pick(0, 2), 2, Pick(2, 40)).AddSample(Sample());
            }
            if (Pick(0, 1)) {
                r.EventLevel(20).AddSample(Sample());
            }
            // States are kept for the pages shown, as a run sets them.
            if (Pick(0, 3) != 0) {
                // The pages are marked as shown before any state is set. About one position in
                // four skips this block and keeps its untouched states.
                for (SignalPage page : {SignalPage::Triangle, SignalPage::Star, SignalPage::Dips}) {
                    p->states.SetShown(page);
                }
                for (int s = 0; s < kSignalCount; ++s) {
                    p->states.SetState(s, static_cast<SignalState>(Pick(1, 3)));
                }
            }
            p->steps.temperature = std::to_string(Pick(15, 30));
            p->steps.inspectionConfirmed = Pick(0, 1) == 1;
            // Fills one of the four entries and leaves the rest as they were, so filled and
            // unfilled entries are saved together.
            p->steps.insulationResistance[static_cast<std::size_t>(Pick(0, 3))] =
                std::to_string(Pick(1, 99));
            p->steps.instruments[0] = {"Калибратор <" + std::to_string(Pick(1, 9)) + ">",
                                       "01.02.2026 №5", "1 год"};
            p->eventBlock = Pick(0, 3) == 0 ? Pick(1, 500) : 0;
            // One chance in three each: left out, taken out with a fault, or still running.
            switch (Pick(0, 2)) {
                case 1:
                    p->LeaveOut();
                    break;
                case 2:
                    p->TakeOut(PositionText(p->Number(), faults[Pick(0, 3)]));
                    break;
                default:
                    break;
            }
        }
    }

    std::mt19937 random;
    std::vector<PositionSettings> settings;
    ProgressMarks marks;
};

// Turns record, steps and states into one string, so that a single comparison covers them and a
// mismatch prints readable text. The fixed LocalTime{} keeps the moment of the call out of the
// result.
std::string RecordOf(const BenchPosition& p) {
    return RecordFileText(p.record, p.steps, p.states, LocalTime{});
}

// Everything a resumed bench goes on with, position by position.
void ExpectSameBench(const Bench& resumed, const Bench& saved) {
    const auto a = resumed.Positions();
    const auto b = saved.Positions();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE("position " + std::to_string(b[i]->Number()));
        EXPECT_EQ(a[i]->Number(), b[i]->Number());
        EXPECT_EQ(a[i]->Connection(), b[i]->Connection());
        EXPECT_EQ(a[i]->State(), b[i]->State());
        EXPECT_EQ(a[i]->Fault(), b[i]->Fault());
        EXPECT_EQ(a[i]->eventBlock, b[i]->eventBlock);
        EXPECT_EQ(a[i]->record.returnPageIndex, b[i]->record.returnPageIndex);
        EXPECT_EQ(a[i]->states, b[i]->states);
        EXPECT_EQ(RecordOf(*a[i]), RecordOf(*b[i]));
    }
}

TEST(BenchProgress, GeneratedBenchesReadBackAsSaved) {
    int severalOnALine = 0;
    int out = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GeneratedBench generated(seed);
        // Guards the generator: settings with a problem of their own would make the failures below
        // say nothing about saving.
        ASSERT_EQ(BenchProblems(generated.settings), std::vector<std::string>{});
        NoPrompts prompts;
        const auto bench = MakeBench(generated.settings, prompts);
        generated.Fill(*bench);
        const std::string text = BenchProgressText(*bench, generated.marks);

        const BenchInProgress saved = ParseBenchProgress(text);
        EXPECT_EQ(saved.page, generated.marks.page);
        EXPECT_EQ(saved.started, generated.marks.started);
        EXPECT_EQ(saved.finishing, generated.marks.finishing);
        // The second bench is built from the parsed settings, not from the generated ones, so the
        // numbers and connections are tested as well.
        const auto resumed = MakeBench(SettingsOf(saved), prompts);
        CarryOn(saved, *resumed);
        ExpectSameBench(*resumed, *bench);
        ProgressMarks again{saved.page, saved.started, saved.finishing};
        // Saving the resumed bench must give the same bytes. This also catches a loss in something
        // that the comparison of positions does not look at.
        EXPECT_EQ(BenchProgressText(*resumed, again), text) << "saved again, the same file";

        std::map<std::string, int> onLine;
        for (const PositionSettings& s : generated.settings) {
            // Adds one when a port is met for the second time, so it counts shared lines, not
            // positions: three positions on COM1 add 1, and a lone one on COM2 adds nothing.
            severalOnALine += ++onLine[s.connection.comPort] == 2;
        }
        for (const BenchPosition* p : bench->Positions()) {
            out += !p->Runs();
        }
    }
    // The two totals keep the test from passing on benches too simple to matter, should a change
    // to the generator stop it producing shared lines or stopped positions.
    EXPECT_GT(severalOnALine, 50) << "the generator shares lines";
    EXPECT_GT(out, 100) << "the generator takes positions out";
}

TEST(BenchProgress, ALoginIsNeverCarriedOn) {
    GeneratedBench generated(7);
    NoPrompts prompts;
    const auto bench = MakeBench(generated.settings, prompts);
    generated.Fill(*bench);
    for (BenchPosition* p : bench->Positions()) {
        // Set after Fill, so that every position holds a login at the moment of saving.
        p->record.loggedIn = true;
        p->record.password = 0x04D2162E;
    }
    const std::string text = BenchProgressText(*bench, generated.marks);
    EXPECT_EQ(text.find("04D2162E"), std::string::npos);
    const auto resumed = MakeBench(generated.settings, prompts);
    for (BenchPosition* p : resumed->Positions()) {
        // Set before CarryOn, which must leave this flag alone while it replaces the rest of the
        // record.
        p->record.debug = true;
    }
    CarryOn(ParseBenchProgress(text), *resumed);
    for (const BenchPosition* p : resumed->Positions()) {
        EXPECT_FALSE(p->record.loggedIn);
        EXPECT_EQ(p->record.password, 0u);
        EXPECT_TRUE(p->record.debug) << "the command line of this start holds";
    }
}

// A bench of one running recorder: the single verification's file, byte for byte, both ways.
TEST(BenchProgress, ABenchOfOneKeepsTheSingleFile) {
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GeneratedBench generated(seed);
        generated.settings.resize(1);
        // The first generated position may have any number, but the single file's layout is used
        // for number 1 only; position 5 gets the bench layout in a later test.
        generated.settings[0].number = 1;
        NoPrompts prompts;
        const auto bench = MakeBench(generated.settings, prompts);
        generated.Fill(*bench);
        BenchPosition& only = *bench->Positions().front();
        // Fill may have left the position out, taken it out or given it an event block. Any of
        // these would switch the text to the bench layout, so they are undone first.
        only.PutBack();
        only.eventBlock = 0;
        const ConnectionSettings& c = only.Connection();
        ProgressMarks single = generated.marks;
        // LineInUse takes port, rate, address, while ConnectionSettings takes rate, port, address.
        // Keep the orders apart when editing either list.
        single.line = LineInUse{c.comPort, c.bitRate, c.modbusAddress};
        // The marks passed here carry no line, yet the text must equal one written with it, so the
        // line has to come from the position's own connection.
        const std::string text = BenchProgressText(*bench, generated.marks);
        ASSERT_EQ(text, ProgressFileText(only.record, only.states, only.steps, single));

        // The single program reads it, and the bench reads the single program's file.
        const VerificationInProgress asSingle = ParseProgressFile(text);
        EXPECT_EQ(asSingle.line, single.line);
        const BenchInProgress saved = ParseBenchProgress(text);
        const auto resumed = MakeBench(SettingsOf(saved), prompts);
        CarryOn(saved, *resumed);
        ExpectSameBench(*resumed, *bench);
    }
    // A single verification saved before it connected: a bench of one on the connection page's
    // own defaults.
    VerificationRecord record;
    record.serialNumber = 4321;
    const BenchInProgress saved = ParseBenchProgress(
        ProgressFileText(record, {}, {}, ProgressMarks{kConnectionPage, {2026, 1, 2, 3, 4, 5}}));
    ASSERT_EQ(saved.positions.size(), 1u);
    EXPECT_EQ(saved.positions[0].settings.number, 1);
    EXPECT_EQ(saved.positions[0].settings.connection, ConnectionSettings{});
    EXPECT_EQ(saved.positions[0].record.serialNumber, 4321);
}

// What the single file cannot hold is kept in the bench's layout, so nothing is lost.
TEST(BenchProgress, ABenchOfOneTheSingleFileCannotHoldKeepsEverything) {
    struct Case {
        const char* name;
        int number;
        PositionState state;
        int eventBlock;
    };
    // Each row differs from a plain running position 1 in one respect, so a failure points at the
    // property that was lost.
    const Case cases[] = {
        {"left out", 1, PositionState::LeftOut, 0},
        {"taken out", 1, PositionState::TakenOut, 0},
        {"recording started", 1, PositionState::Running, 12},
        {"position 5", 5, PositionState::Running, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoPrompts prompts;
        const auto bench = MakeBench({{c.number, {"115200", "COM3", "9"}}}, prompts);
        BenchPosition& only = *bench->Positions().front();
        only.record.serialNumber = 777;
        only.eventBlock = c.eventBlock;
        if (c.state == PositionState::LeftOut) {
            only.LeaveOut();
        } else if (c.state == PositionState::TakenOut) {
            only.TakeOut(PositionText(c.number, "Таймаут приема пакета"));
        }
        const ProgressMarks marks{kDipsPage, {2026, 12, 18, 6, 30, 0}};
        const std::string text = BenchProgressText(*bench, marks);
        // The "positions" key tells the bench layout from the single one.
        EXPECT_NE(text.find("\"positions\""), std::string::npos);
        const BenchInProgress saved = ParseBenchProgress(text);
        const auto resumed = MakeBench(SettingsOf(saved), prompts);
        CarryOn(saved, *resumed);
        ExpectSameBench(*resumed, *bench);
    }
}

// Also true for an empty string, since find_first_not_of then finds nothing.
bool OnlyBlanks(const std::string& text) {
    return text.find_first_not_of(" \n\r\t") == std::string::npos;
}

// A file cut off anywhere (a crash in a copy, a full disk) is refused with a reason, never read
// as a smaller bench and never anything but RecordFileError.
TEST(BenchProgress, AFileCutOffAtAnyLengthIsRefused) {
    for (unsigned seed : {3u, 11u, 12u}) {
        GeneratedBench generated(seed);
        NoPrompts prompts;
        const auto bench = MakeBench(generated.settings, prompts);
        generated.Fill(*bench);
        const std::string text = BenchProgressText(*bench, generated.marks);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " +
                     std::to_string(bench->Positions().size()) + " positions");
        // Tries every shorter length in bytes, so cuts also fall inside escapes and inside the
        // two-byte UTF-8 Cyrillic letters. The text is parsed once per length, so the time grows
        // steeply with its size.
        for (std::size_t length = 0; length < text.size(); ++length) {
            const std::string cut = text.substr(0, length);
            try {
                const BenchInProgress saved = ParseBenchProgress(cut);
                // Reading is allowed only when nothing but trailing blanks was lost, such as the
                // last line break, and the bench must then still have all its positions.
                EXPECT_TRUE(OnlyBlanks(text.substr(length))) << "read at length " << length;
                EXPECT_EQ(saved.positions.size(), bench->Positions().size());
            } catch (const RecordFileError& e) {
                EXPECT_NE(std::string(e.what()), "") << "length " << length;
            } catch (...) {
                // Catching everything here lets the loop go on and name the length, where an
                // escaping exception would end the test.
                ADD_FAILURE() << "length " << length << ": not a RecordFileError";
            }
        }
    }
}

TEST(BenchProgress, ADamagedFileIsRefusedNamingWhatIsWrong) {
    NoPrompts prompts;
    // Positions 1 and 2 share COM1 at addresses 1 and 2, so changing one digit creates an address
    // clash. Position 3 has the only 57600 line.
    const auto bench = MakeBench(
        {{1, {"115200", "COM1", "1"}}, {2, {"115200", "COM1", "2"}}, {3, {"57600", "COM2", "1"}}},
        prompts);
    bench->Position(2)->TakeOut("Место 2: Таймаут приема пакета");
    const std::string text =
        BenchProgressText(*bench, ProgressMarks{kStarPage, {2026, 12, 18, 6, 0, 0}});
    // The undamaged text must read, otherwise the refusals below would prove nothing about the
    // damage.
    ASSERT_NO_THROW(ParseBenchProgress(text));
    // Changes the first match only. If nothing matches, the check fails and the undamaged text is
    // returned, because an ASSERT cannot be used in a function that returns a value.
    const auto replaced = [&text](const std::string& from, const std::string& to) {
        std::string damaged = text;
        const std::size_t at = damaged.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? damaged : damaged.replace(at, from.size(), to);
    };
    struct Case {
        std::string text;
        std::string named;  // in the reason
    };
    // Changing number 3 to 2 leaves 1, 2, 2, which breaks the ascending order. The page row puts a
    // 1 before the existing digits, so a page 7 would become 17. The row of 200 brackets is
    // balanced and well formed, so only its depth can be the reason for refusal.
    const Case cases[] = {
        {replaced("\"taken_out\"", "\"asleep\""), "state"},
        {replaced("\"number\":3", "\"number\":9"), "number"},
        {replaced("\"number\":3", "\"number\":2"), "number order"},
        {replaced("\"address\":\"2\"", "\"address\":\"1\""), "адрес 1 на линии COM1"},
        {replaced("\"bit_rate\":\"57600\"", "\"bit_rate\":\"fast\""), "не открыть"},
        {replaced("\"format\": 2", "\"format\": 3"), "later version"},
        {replaced("\"page\": ", "\"page\": 1"), "page"},
        {replaced("\"event_block\":0", "\"event_block\":-1"), "event_block"},
        {replaced("\"fault\":\"\"", "\"fault\":0"), "fault"},
        {replaced("\"return_page\":-1", "\"return_page\":-1,\"extra\":1"), "extra"},
        {replaced("\"positions\": [", "\"positions\": {"), "JSON"},
        {"{\n\"format\": 2,\n\"page\": 1,\n\"positions\": []\n}\n", "positions"},
        {"{\"positions\": 1}", "format"},
        {"[]", "object"},
        {std::string(200, '[') + std::string(200, ']'), "nested"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        try {
            ParseBenchProgress(c.text);
            ADD_FAILURE() << "read";
        } catch (const RecordFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
    // Positions begun at another moment than the bench's are not one bench.
    std::string twoMoments = text;
    const std::size_t first = twoMoments.find("2026-12-18");
    const std::size_t second = twoMoments.find("2026-12-18", first + 1);
    // Without a second date, replace would be given npos as its position and throw
    // std::out_of_range.
    ASSERT_NE(second, std::string::npos);
    twoMoments.replace(second, 10, "2026-12-17");
    EXPECT_THROW(ParseBenchProgress(twoMoments), RecordFileError);
}

namespace fs = std::filesystem;

// Returns bare names without paths, folders included, and does not go into subfolders. The set
// makes comparisons independent of the order in which the system lists them.
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The bench is written by the window's own file, the way a single verification is.
TEST(BenchProgressFile, SavesReplaceTheWindowsFileWhole) {
    testing::TempFolder home;
    testing::FakeClock clock;
    testing::ScriptedPrompts prompts;
    ProgressFile file(home.path() / "tesmar", prompts, clock);
    GeneratedBench generated(12);
    const auto bench = MakeBench(generated.settings, prompts);
    ASSERT_GT(bench->Positions().size(), 1u);
    // The first save writes the bench still unfilled, so the second has to replace different
    // content. Leftovers of the first would show in the byte comparison.
    ASSERT_TRUE(SaveBench(file, *bench, generated.marks));
    generated.Fill(*bench);
    ASSERT_TRUE(SaveBench(file, *bench, generated.marks));
    EXPECT_EQ(testing::ReadBytes(file.Path()), BenchProgressText(*bench, generated.marks));
    // The window's file object is still alive here, so its lock file is expected beside the
    // progress file.
    EXPECT_EQ(NamesIn(home.path() / "tesmar"),
              (std::set<std::string>{kProgressFileName, "verification-in-progress.lock"}))
        << "nothing left aside";
    EXPECT_TRUE(prompts.shown.empty());
}

// A bench of one and a single verification write the same bytes through the same writer.
TEST(BenchProgressFile, ABenchOfOneWritesTheSingleVerificationsBytes) {
    testing::TempFolder home;
    testing::FakeClock clock;
    testing::ScriptedPrompts prompts;
    ProgressFile benchFile(home.path() / "bench", prompts, clock);
    ProgressFile singleFile(home.path() / "single", prompts, clock);
    GeneratedBench generated(5);
    generated.settings.resize(1);
    generated.settings[0].number = 1;
    const auto bench = MakeBench(generated.settings, prompts);
    generated.Fill(*bench);
    BenchPosition& only = *bench->Positions().front();
    only.PutBack();
    only.eventBlock = 0;
    ProgressMarks single = generated.marks;
    // The single writer has to be told the line through its marks, while the bench writer gets
    // marks without one.
    single.line = LineInUse{only.Connection().comPort, only.Connection().bitRate,
                            only.Connection().modbusAddress};
    ASSERT_TRUE(SaveBench(benchFile, *bench, generated.marks));
    ASSERT_TRUE(singleFile.Save(only.record, only.states, only.steps, single));
    EXPECT_EQ(testing::ReadBytes(benchFile.Path()), testing::ReadBytes(singleFile.Path()));
}

TEST(BenchProgressFile, AFolderThatCannotBeWrittenIsReportedOnceAndTheBenchGoesOn) {
    testing::TempFolder home;
    // An ordinary file stands where a parent folder is needed, so the folder below it cannot be
    // created. The temporary stream is closed at the end of the statement, before ProgressFile is
    // built.
    std::ofstream(home.path() / "Kvirta") << "not a folder";
    testing::FakeClock clock;
    testing::ScriptedPrompts prompts;
    ProgressFile file(home.path() / "Kvirta" / "tesmar", prompts, clock);
    GeneratedBench generated(3);
    const auto bench = MakeBench(generated.settings, prompts);
    EXPECT_FALSE(SaveBench(file, *bench, generated.marks));
    generated.Fill(*bench);
    EXPECT_FALSE(SaveBench(file, *bench, generated.marks));
    // Two saves failed with different contents, but the operator was told once.
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text,
              "Не удалось сохранить ход поверки в папке " + file.Path().parent_path().string() +
                  ". Поверка продолжится, но при сбое введенные данные будут потеряны.");
}

// A bench file cut off by a crash is found at the next start, named, and kept aside whole.
TEST(BenchProgressFile, ACutOffBenchFileIsKeptAsideWhole) {
    GeneratedBench generated(11);
    testing::ScriptedPrompts prompts;
    const auto bench = MakeBench(generated.settings, prompts);
    generated.Fill(*bench);
    const std::string whole = BenchProgressText(*bench, generated.marks);
    // An empty file, a cut in the middle and one that loses the last three bytes. The parse check
    // below confirms that each cut is really unreadable, not merely short of its final line break.
    for (const std::size_t length : {std::size_t{0}, whole.size() / 3, whole.size() - 3}) {
        SCOPED_TRACE("cut at " + std::to_string(length));
        testing::TempFolder home;
        testing::FakeClock clock;
        // The prompts are shared by all rounds, so old messages must go before they are counted
        // again.
        prompts.shown.clear();
        const std::string cut = whole.substr(0, length);
        EXPECT_THROW(ParseBenchProgress(cut), RecordFileError);
        ProgressFile file(home.path(), prompts, clock);
        // Binary mode keeps line breaks as they are, so the bytes kept aside can be compared with
        // the cut.
        std::ofstream(file.Path(), std::ios::binary) << cut;
        EXPECT_FALSE(OfferBenchToResume(file));
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_NE(prompts.shown[0].text.find(file.Path().string()), std::string::npos);
        EXPECT_FALSE(fs::exists(file.Path()));
        const auto kept = NamesIn(home.path() / kUnfinishedFolderName);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(testing::ReadBytes(home.path() / kUnfinishedFolderName / *kept.begin()), cut);
    }
}

// A bench left unfinished is offered at the next start, asked about once, and carried on or kept
// aside whole.
TEST(BenchProgressFile, ABenchLeftUnfinishedIsOfferedAtTheNextStart) {
    GeneratedBench generated(12);
    testing::ScriptedPrompts prompts;
    const auto bench = MakeBench(generated.settings, prompts);
    generated.Fill(*bench);
    const std::string text = BenchProgressText(*bench, generated.marks);
    const std::size_t count = bench->Positions().size();
    ASSERT_GT(count, 1u);
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(answer == Answer::Yes ? "carried on" : "refused");
        testing::TempFolder home;
        testing::FakeClock clock;
        prompts.shown.clear();
        {
            // The inner block destroys this window's object before the next one opens the same
            // folder. The saved file stays behind, as after a crash.
            ProgressFile crashed(home.path(), prompts, clock);
            ASSERT_TRUE(SaveBench(crashed, *bench, generated.marks));
        }
        ProgressFile file(home.path(), prompts, clock);
        prompts.answers = {answer};
        const std::optional<BenchInProgress> saved = OfferBenchToResume(file);
        // At least one message, because a refusal adds a second that names the kept file. The
        // exact counts are checked in the branches below.
        ASSERT_GE(prompts.shown.size(), 1u);
        const LocalTime& t = generated.marks.started;
        char begun[64];
        // The result takes 19 bytes, as the Cyrillic letter counts for two in UTF-8, so the buffer
        // has ample room.
        std::snprintf(begun, sizeof begun, "%02d.%02d.%04d в %02d:%02d", t.day, t.month, t.year,
                      t.hour, t.minute);
        EXPECT_EQ(prompts.shown[0].text, "Обнаружена незавершенная поверка на стенде из " +
                                             std::to_string(count) + " мест, начатая " + begun +
                                             ". Продолжить ее?");
        EXPECT_EQ(prompts.shown[0].buttons, MessageButtons::YesNo);
        if (answer == Answer::Yes) {
            ASSERT_TRUE(saved.has_value());
            const auto resumed = MakeBench(SettingsOf(*saved), prompts);
            CarryOn(*saved, *resumed);
            ExpectSameBench(*resumed, *bench);
            EXPECT_EQ(testing::ReadBytes(file.Path()), text) << "the file is this window's";
            EXPECT_EQ(prompts.shown.size(), 1u);
        } else {
            EXPECT_FALSE(saved.has_value());
            EXPECT_FALSE(fs::exists(file.Path()));
            const auto kept = NamesIn(home.path() / kUnfinishedFolderName);
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(testing::ReadBytes(home.path() / kUnfinishedFolderName / *kept.begin()),
                      text);
            ASSERT_EQ(prompts.shown.size(), 2u);
            EXPECT_NE(prompts.shown[1].text.find(*kept.begin()), std::string::npos);
        }
    }
}

// A single verification's file is offered to a bench as the single window offers it.
TEST(BenchProgressFile, ASingleVerificationIsOfferedAsABenchOfOne) {
    testing::TempFolder home;
    testing::FakeClock clock;
    testing::ScriptedPrompts prompts;
    VerificationRecord record;
    record.serialNumber = 4321;
    const ProgressMarks marks{
        kStarPage, {2026, 12, 15, 9, 5, 0}, std::nullopt, LineInUse{"COM4", "57600", "17"}};
    {
        ProgressFile single(home.path(), prompts, clock);
        ASSERT_TRUE(single.Save(record, {}, {}, marks));
    }
    ProgressFile file(home.path(), prompts, clock);
    // No answer is scripted here, so carrying on relies on what ScriptedPrompts answers by
    // default.
    const std::optional<BenchInProgress> saved = OfferBenchToResume(file);
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(prompts.shown.size(), 1u);
    // The serial number is padded to five digits, so 4321 is shown as 04321.
    EXPECT_EQ(prompts.shown[0].text,
              "Обнаружена незавершенная поверка регистратора Зав.№04321, начатая 15.12.2026 в "
              "09:05. Продолжить ее?");
    ASSERT_EQ(saved->positions.size(), 1u);
    EXPECT_EQ(saved->positions[0].settings.connection, (ConnectionSettings{"57600", "COM4", "17"}));
    EXPECT_EQ(saved->positions[0].record.serialNumber, 4321);
    EXPECT_EQ(saved->page, kStarPage);
}

// A bench kept aside is taken back by its path; one that cannot be read is named and left alone.
TEST(BenchProgressFile, ABenchKeptAsideIsTakenBackByItsPath) {
    testing::TempFolder home;
    testing::FakeClock clock;
    testing::ScriptedPrompts prompts;
    GeneratedBench generated(12);
    const auto bench = MakeBench(generated.settings, prompts);
    generated.Fill(*bench);
    const std::string text = BenchProgressText(*bench, generated.marks);
    fs::path aside;
    {
        ProgressFile closed(home.path(), prompts, clock);
        ASSERT_TRUE(SaveBench(closed, *bench, generated.marks));
        std::error_code error;
        // Moves the saved file aside and returns its new path. That path is copied out, since it
        // is needed after this window's object is gone.
        const auto moved = closed.MoveToUnfinished(error);
        ASSERT_TRUE(moved.has_value()) << error.message();
        aside = *moved;
    }
    ProgressFile file(home.path(), prompts, clock);
    const std::optional<BenchInProgress> saved = TakeBenchBack(file, aside);
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(prompts.shown.empty());
    const auto resumed = MakeBench(SettingsOf(*saved), prompts);
    CarryOn(*saved, *resumed);
    ExpectSameBench(*resumed, *bench);
    EXPECT_FALSE(fs::exists(aside)) << "moved into this window's place";
    EXPECT_EQ(testing::ReadBytes(file.Path()), text);

    const fs::path cut = home.path() / "cut.json";
    std::ofstream(cut, std::ios::binary) << text.substr(0, text.size() / 2);
    // A separate folder keeps this attempt away from the bench that the first window has just
    // taken back.
    ProgressFile other(home.path() / "other", prompts, clock);
    EXPECT_FALSE(TakeBenchBack(other, cut));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find(cut.string()), std::string::npos);
    EXPECT_EQ(testing::ReadBytes(cut), text.substr(0, text.size() / 2)) << "left alone";
}

}  // namespace
}  // namespace tesmar
