// The bench's settings and its recorders: what is refused, with which text, and what is allowed.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tesmar/positions/bench.h"
#include "tesmar/recorder/recorder_connection.h"
#include "tests/support/fake_seams.h"
#include "tests/support/procedure_driver.h"
#include "tests/support/recorder_model.h"

namespace tesmar {
namespace {

// Shorthand for one position on the bench. The speed comes last here so that it can default, while
// the connection settings take it first, ahead of port and address.
PositionSettings At(int number, const char* port, const char* address,
                    const char* speed = "115200") {
    return {number, {speed, port, address}};
}

struct SettingsCase {
    const char* name;
    std::vector<PositionSettings> positions;
    // The complete list of messages expected, in order; empty means the settings are allowed.
    std::vector<std::string> problems;
};

TEST(BenchSettingsTest, RefusesWhatCannotRunAndAllowsTheRest) {
    std::vector<PositionSettings> eightOnOneLine;
    std::vector<PositionSettings> eightSlow;
    for (int n = 1; n <= 8; ++n) {
        eightOnOneLine.push_back(At(n, "COM1", std::to_string(n).c_str()));
        eightSlow.push_back(At(n, "COM2", std::to_string(n).c_str(), "9600"));
    }
    std::vector<PositionSettings> nine = eightOnOneLine;
    // The ninth has a line to itself and a number past 8. The case below still expects only the
    // message about the count, so a wrong count is reported without the complaint about the
    // number.
    nine.push_back(At(9, "COM2", "1"));
    // Where two positions clash, the message goes to the higher number and names the lower one,
    // whatever the order of the list: in the case typed two ways position 2 is listed first and is
    // still the one refused. That case also shows that " 7" and "7" count as one address. In the
    // slow case a position needs 310833 µs at 9600 bit/s, so eight need 2.49 s; at 115200 they
    // need 8 x 117569 µs, or 0.94 s, which fits.
    const SettingsCase cases[] = {
        {"one recorder", {At(1, "COM1", "255")}, {}},
        {"two lines, one shared", {At(1, "COM1", "1"), At(2, "COM1", "2"), At(3, "COM2", "1")}, {}},
        {"eight on one line at the fastest speed", eightOnOneLine, {}},
        {"one address twice on a line",
         {At(1, "COM1", "5"), At(2, "COM2", "5"), At(3, "COM1", "5")},
         {"Место 3: адрес 5 на линии COM1 уже занят местом 1."}},
        {"one address typed two ways",
         {At(2, "COM1", " 7"), At(1, "COM1", "7")},
         {"Место 2: адрес 7 на линии COM1 уже занят местом 1."}},
        {"one line at two speeds",
         {At(1, "COM1", "1"), At(2, "COM1", "2", "9600")},
         {"Место 2: линия COM1 уже задана со скоростью 115200 (место 1)."}},
        {"a speed that is no number",
         {At(1, "COM1", "1"), At(2, "COM2", "1", "быстро")},
         {"Место 2: линию COM2 со скоростью \"быстро\" не открыть."}},
        {"a number twice", {At(2, "COM1", "1"), At(2, "COM2", "1")}, {"Место 2 задано дважды."}},
        {"a number past the bench",
         {At(9, "COM1", "1")},
         {"Номер места 9: места нумеруются от 1 до 8."}},
        {"no position", {}, {"На стенде может быть от 1 до 8 мест."}},
        {"nine positions", nine, {"На стенде может быть от 1 до 8 мест."}},
        {"a line too slow for its positions",
         eightSlow,
         {"Линия COM2 не успевает за секунду опросить все места на ней (8) при скорости 9600 "
          "бит/с: нужно 2,49 с. Задайте скорость не ниже 115200 бит/с."}},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BenchProblems(c.positions), c.problems);
    }
}

TEST(BenchSettingsTest, PositionsOnOnePortShareOneLine) {
    testing::ScriptedPrompts prompts;
    std::vector<LineSettings> made;
    // The positions are given out of order on purpose: the checks below expect them sorted by
    // number, and COM1 made before COM2 although COM2 is listed first.
    Bench bench({At(3, "COM2", "1"), At(1, "COM1", "1"), At(2, "COM1", "2")}, prompts,
                [&made](const LineSettings& line) -> std::unique_ptr<RecorderLine> {
                    made.push_back(line);
                    // Static, so that the model outlives the factory call that hands it to a line.
                    // One model can serve both lines because this test makes no exchange.
                    static testing::RecorderModel model;
                    return std::make_unique<DirectLine>(model);
                });
    // Three positions but two ports, so the factory is called twice.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].port, "COM1");
    EXPECT_EQ(made[1].port, "COM2");
    EXPECT_EQ(made[0].baud, 115200);
    // The position settings hold only speed, port and address, so the 7E2 framing is supplied by
    // the bench itself.
    EXPECT_EQ(made[0].dataBits, 7);
    EXPECT_EQ(made[0].parity, Parity::Even);
    EXPECT_EQ(made[0].stopBits, 2);
    const auto positions = bench.Positions();
    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[0]->Number(), 1);
    // Addresses are compared, not contents: positions 1 and 2 must hold the very same line object,
    // or their exchanges would not queue behind each other.
    EXPECT_EQ(&positions[0]->Session().Line(), &positions[1]->Session().Line());
    EXPECT_NE(&positions[0]->Session().Line(), &positions[2]->Session().Line());
    EXPECT_EQ(&positions[2]->Session().Line(), &bench.Line("COM2"));
    EXPECT_EQ(&positions[1]->Session().Record(), &positions[1]->record);
    // Two positions at address 1 of COM1 are among the settings BenchProblems refuses; the
    // constructor must throw on them instead of building a bench.
    EXPECT_THROW(Bench({At(1, "COM1", "1"), At(2, "COM1", "1")}, prompts,
                       [](const LineSettings&) { return nullptr; }),
                 std::invalid_argument);
}

// Positions connecting side by side each hold the wait cursor: it goes when the last lets go.
TEST(BenchSettingsTest, TheWaitCursorStaysWhileAnyPositionHoldsIt) {
    testing::ScriptedPrompts prompts;
    BenchOperator bench(prompts);
    std::vector<bool> shown;
    // The holds run 1, 2, 1, 2, 1, 0, then a release with nothing held, then 1. That extra release
    // must leave the count at 0: if it went to -1, the last hold would only bring it back to 0 and
    // the cursor would not show.
    for (const bool on : {true, true, false, true, false, false, false, true}) {
        bench.SetWaitCursor(on);
        shown.push_back(prompts.waitCursor);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true, true, false, false, true}));
}

// Two recorders with one serial number: refused once both are identified, naming both places.
TEST(BenchSettingsTest, OneSerialNumberOnTwoPositionsIsRefused) {
    testing::ScriptedPrompts prompts;
    // Held by pointer, so that each model keeps its address when the vector grows; the lines are
    // built over the models themselves.
    std::vector<std::unique_ptr<testing::RecorderModel>> models;
    Bench bench({At(1, "COM1", "1"), At(2, "COM2", "1"), At(3, "COM3", "1"), At(4, "COM4", "1")},
                prompts, [&models](const LineSettings&) -> std::unique_ptr<RecorderLine> {
                    models.push_back(std::make_unique<testing::RecorderModel>());
                    return std::make_unique<DirectLine>(*models.back());
                });
    // Serials go by the order in which the factory was called. With one port per position, that
    // makes models[0] the recorder of position 1.
    const std::int32_t serials[] = {111, 222, 111, 111};
    for (std::size_t i = 0; i < models.size(); ++i) {
        // The model holds the serial number in its identification and in its registers, so both
        // are set to the same value.
        models[i]->identification[kIdentSerialNumberIndex] = serials[i];
        models[i]->registers[kRegSerialNumber + 1] = serials[i];
    }
    // Positions without an identified recorder must not be taken for duplicates of each other.
    EXPECT_TRUE(SerialNumberProblems(bench).empty()) << "nobody identified yet";
    for (BenchPosition* position : bench.Positions()) {
        RecorderConnection connect(position->Connection(),
                                   {position->Session(), position->record, position->states});
        ASSERT_TRUE(testing::RunAtOnce(connect));
    }
    // Positions 3 and 4 are both told about position 1, the first to hold serial 111, and not
    // about each other.
    EXPECT_EQ(SerialNumberProblems(bench),
              (std::vector<std::string>{"Место 3: регистратор Зав.№00111 уже стоит на месте 1.",
                                        "Место 4: регистратор Зав.№00111 уже стоит на месте 1."}));
    // One position is left out and one taken out, so both ways of not running are covered. Serials
    // 111 and 222 remain, which do not clash.
    bench.Position(3)->LeaveOut();
    bench.Position(4)->TakeOut("Место 4: Таймаут приема пакета");
    EXPECT_TRUE(SerialNumberProblems(bench).empty()) << "only positions that run count";
    EXPECT_EQ(bench.Running().size(), 2u);
    // Position 4 runs again with the serial read before it was taken out, as nothing reconnects it
    // here. It clashes with position 1 alone, since position 3 is still left out, hence one
    // problem.
    bench.Position(4)->PutBack();
    EXPECT_EQ(SerialNumberProblems(bench).size(), 1u);
}

}  // namespace
}  // namespace tesmar
