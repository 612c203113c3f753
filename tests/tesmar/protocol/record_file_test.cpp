/*
 * Checks how the JSON text of a verification record becomes a RecordFile, and which texts are
 * refused. The field-level tests take one small valid record as a JSON tree, change it, dump it
 * back to text and hand it to ParseRecordFile, so a result can be traced to that one change.
 * Accepted records are read through their accumulators and through RecordQueries built on the
 * parsed states. Refusals arrive as RecordFileError, whose message must carry the path of the
 * field at fault.
 */
#include "tesmar/protocol/record_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "tesmar/core/record_queries.h"

namespace tesmar {
namespace {

using nlohmann::json;

// Holds no "signals" list, which the parser accepts as a record without results. The star page is
// false on purpose: StatesCountOnlyOnShownPages depends on it. A new tree is parsed on each call,
// so a test may spoil its own without touching another's.
json MinimalRecord() {
    return json::parse(R"({
      "kind": "periodic", "serial_number": 123, "local_time": "2026-12-15T09:05",
      "temperature": "20", "humidity": "50", "climate_ok": true,
      "inspection_confirmed": true,
      "insulation": ["5", "6", "7", "8"], "insulation_ok": true,
      "strength_passed": false,
      "input_resistance": ["600", "601", "602"], "input_capacitance": ["100", "101", "102"],
      "input_resistance_ok": true, "input_capacitance_ok": false,
      "instruments": [["name", "checked", "1 year"]],
      "pages_shown": {"triangle": true, "star": false, "dips": true}
    })");
}

TEST(RecordFile, ReadsEveryField) {
    const RecordFile file = ParseRecordFile(MinimalRecord().dump());

    EXPECT_EQ(file.record.kind, VerificationKind::Periodic);
    EXPECT_EQ(file.record.serialNumber, 123);
    // The text stops at the minutes; the seconds come back as 0.
    EXPECT_EQ(file.localTime, (LocalTime{2026, 12, 15, 9, 5, 0}));
    EXPECT_EQ(file.steps.temperature, "20");
    EXPECT_EQ(file.steps.insulationResistance[3], "8");
    EXPECT_FALSE(file.steps.strengthPassed);
    EXPECT_EQ(file.steps.inputCapacitance[2], "102");
    EXPECT_FALSE(file.steps.inputCapacitanceOk);
    EXPECT_EQ(file.steps.instruments[0].interval, "1 year");
    // Only one instrument row is listed. The rows after it must still exist and read as empty
    // text.
    EXPECT_EQ(file.steps.instruments[1].name, "");
    EXPECT_TRUE(file.states.PageShown(SignalPage::Triangle));
    EXPECT_FALSE(file.states.PageShown(SignalPage::Star));
}

// A listed quantity gets as many samples as its list holds, and each accumulator picks its extreme
// by its own rule. What is not listed stays at count 0.
TEST(RecordFile, ListedQuantitiesHoldExactlyTheirSamples) {
    json record = MinimalRecord();
    record["signals"] = json::parse(R"([
      {"index": 2, "state": "passed", "frequency": [52.0, 52.01, 51.995],
       "voltage": {"B": [70.1, 69.8]}, "harmonics": {"C": [[4, 0.12], [5, 0.1], [4, 0.08]]}},
      {"index": 19, "state": "failed", "event": [79.5, 12.0, 80.4], "duration": []}
    ])");
    const RecordFile file = ParseRecordFile(record.dump());
    const VerificationRecord& r = file.record;

    EXPECT_EQ(r.frequency[2].count, 3);
    // The distances are 0.004, 0.006 and 0.009, so the sample below the target wins over the
    // largest one.
    EXPECT_DOUBLE_EQ(r.frequency[2].extreme, 51.995);  // farthest from 52.004
    // The phase comes first and the signal second: "B" is phase 1.
    EXPECT_EQ(r.deviation[1][2].count, 2);
    EXPECT_DOUBLE_EQ(r.deviation[1][2].extreme, 69.8);  // 0.29 % off 70 V beats 0.14 %
    EXPECT_EQ(r.deviation[0][2].count, 0);              // phase A not listed
    // The last argument is the harmonic order itself, not an offset. The two pairs of order 4 need
    // not stand next to each other to be added to the same accumulator.
    EXPECT_EQ(r.HarmonicAt(2, 2, 4).count, 2);          // one order listed twice: both samples
    EXPECT_EQ(r.HarmonicAt(2, 2, 5).count, 1);
    EXPECT_EQ(r.HarmonicAt(0, 2, 4).count, 0);
    EXPECT_DOUBLE_EQ(r.EventLevel(19).extreme, 80.4);  // dips keep the deepest sample
    EXPECT_EQ(r.EventDuration(19).count, 0);           // listed empty: reset, no sample

    // A verdict of either kind counts as tested, so the failed signal 19 answers true like the
    // passed signal 2. Both lie on pages that the minimal record marks as shown.
    const RecordQueries queries(file.states);
    EXPECT_TRUE(queries.SignalTested(2));
    EXPECT_TRUE(queries.SignalTested(19));
}

TEST(RecordFile, StatesCountOnlyOnShownPages) {
    json record = MinimalRecord();
    record["signals"] = json::parse(R"([{"index": 6, "state": "passed"},
                                        {"index": 0, "state": "untested"}])");
    const RecordFile file = ParseRecordFile(record.dump());
    const RecordQueries queries(file.states);
    EXPECT_FALSE(queries.SignalTested(6));  // the star page was never shown
    // Here the listed state itself says untested, so the answer is false whatever its page.
    EXPECT_FALSE(queries.SignalTested(0));
}

// One way to spoil the minimal record. The edit works on the tree in place, before it is turned
// into text.
struct BadRecord {
    // Also becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores, as GoogleTest demands.
    const char* what;
    std::function<void(json&)> spoil;
    const char* field;  // the message must name it
};

// GoogleTest finds this by its name and argument when it describes a parameter. Without it the
// struct would be printed as raw bytes.
void PrintTo(const BadRecord& c, std::ostream* os) {
    *os << c.what;
}

class RecordFileRefuses : public ::testing::TestWithParam<BadRecord> {};

// Reaching FAIL means that the parser took the record. An exception of another type passes the
// catch, and GoogleTest reports it as a failure, so the type is checked along with the text.
TEST_P(RecordFileRefuses, NamingTheField) {
    json record = MinimalRecord();
    GetParam().spoil(record);
    try {
        ParseRecordFile(record.dump());
        FAIL() << "accepted";
    } catch (const RecordFileError& e) {
        // A substring is enough. "kind:" fixes only the path, while "kind: is missing" fixes the
        // reason as well.
        EXPECT_NE(std::string(e.what()).find(GetParam().field), std::string::npos) << e.what();
    }
}

// Builds a "signals" value with a single entry. json::array makes it a list whatever it holds,
// where braces around one json value may be read as a plain copy.
json Signal(const char* text) {
    return json::array({json::parse(text)});
}

// Each case breaks one rule and leaves the rest of the record valid, so the expected path can come
// from that rule alone. Nested paths use dots for keys and square brackets for positions counted
// from 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordFileRefuses,
    ::testing::Values(
        BadRecord{"MissingField", [](json& r) { r.erase("kind"); }, "kind: is missing"},
        BadRecord{"UnknownField", [](json& r) { r["colour"] = 1; }, "colour: unknown field"},
        BadRecord{"UnknownKind", [](json& r) { r["kind"] = "annual"; }, "kind:"},
        BadRecord{"WrongType", [](json& r) { r["climate_ok"] = 1; }, "climate_ok:"},
        BadRecord{"SerialBelowMinusOne", [](json& r) { r["serial_number"] = -2; },
                  "serial_number:"},
        BadRecord{"SerialNotWhole", [](json& r) { r["serial_number"] = 1.5; }, "serial_number:"},
        BadRecord{"NoSuchDay", [](json& r) { r["local_time"] = "2026-02-29T10:00"; },
                  "local_time:"},
        BadRecord{"TimeWithSeconds", [](json& r) { r["local_time"] = "2026-12-15T09:05:00"; },
                  "local_time:"},
        BadRecord{"TemperatureNumber", [](json& r) { r["temperature"] = 20; }, "temperature:"},
        BadRecord{"ThreeInsulationTexts", [](json& r) { r["insulation"].erase(0); }, "insulation:"},
        BadRecord{"InsulationNumber", [](json& r) { r["insulation"][2] = 7; }, "insulation[2]:"},
        BadRecord{"ElevenInstruments",
                  [](json& r) {
                      // Every row is well formed, so only the number of rows can be refused, and
                      // the path names the whole list.
                      r["instruments"] = json::array();
                      for (int i = 0; i < 11; ++i)
                          r["instruments"].push_back({"a", "b", "c"});
                  },
                  "instruments:"},
        BadRecord{"InstrumentTwoCells", [](json& r) { r["instruments"][0].erase(2); },
                  "instruments[0]:"},
        BadRecord{"PageMissing", [](json& r) { r["pages_shown"].erase("dips"); },
                  "pages_shown.dips: is missing"},
        BadRecord{"PageUnknown", [](json& r) { r["pages_shown"]["clock"] = true; },
                  "pages_shown.clock: unknown field"},
        BadRecord{"SignalIndex26",
                  [](json& r) { r["signals"] = Signal(R"({"index": 26, "state": "passed"})"); },
                  "signals[0].index:"},
        BadRecord{"SignalTwice",
                  [](json& r) {
                      // The first entry is accepted; the complaint is about the repeat, hence
                      // position 1.
                      r["signals"] = Signal(R"({"index": 3, "state": "passed"})");
                      r["signals"].push_back(r["signals"][0]);
                  },
                  "signals[1].index:"},
        BadRecord{"StateMissing", [](json& r) { r["signals"] = Signal(R"({"index": 3})"); },
                  "signals[0].state: is missing"},
        BadRecord{"StateUnknown",
                  [](json& r) { r["signals"] = Signal(R"({"index": 3, "state": "ok"})"); },
                  "signals[0].state:"},
        BadRecord{"FrequencyOfADip",
                  [](json& r) {
                      // Signal 20 is measured by event level and duration, so a frequency list
                      // does not belong to it. The next case is the reverse: an event list on a
                      // signal that has none.
                      r["signals"] =
                          Signal(R"({"index": 20, "state": "passed", "frequency": [50]})");
                  },
                  "signals[0].frequency:"},
        BadRecord{"EventOfAVoltageSignal",
                  [](json& r) {
                      r["signals"] = Signal(R"({"index": 3, "state": "passed", "event": [1]})");
                  },
                  "signals[0].event:"},
        BadRecord{"SampleText",
                  [](json& r) {
                      // The first sample is valid, so the path must lead to position 1. A number
                      // written as text is not converted.
                      r["signals"] = Signal(R"({"index": 3, "state": "passed", "k0u": [1, "2"]})");
                  },
                  "signals[0].k0u[1]:"},
        BadRecord{"PhaseD",
                  [](json& r) {
                      // The list is empty, so the refusal can come only from the phase letter.
                      r["signals"] =
                          Signal(R"({"index": 3, "state": "passed", "voltage": {"D": []}})");
                  },
                  "signals[0].voltage.D: unknown field"},
        BadRecord{"HarmonicOrder41",
                  [](json& r) {
                      // The path ends at the first element of the pair, the order; the value 0
                      // beside it is not what is refused.
                      r["signals"] = Signal(
                          R"({"index": 3, "state": "passed", "harmonics": {"A": [[41, 0]]}})");
                  },
                  "signals[0].harmonics.A[0][0]:"},
        BadRecord{"HarmonicNotAPair",
                  [](json& r) {
                      // With its value absent the pair has the wrong shape, so the path stops at
                      // the pair and does not go inside it.
                      r["signals"] =
                          Signal(R"({"index": 3, "state": "passed", "harmonics": {"B": [[2]]}})");
                  },
                  "signals[0].harmonics.B[0]:"},
        BadRecord{"SignalUnknownField",
                  [](json& r) {
                      // Unknown keys are refused inside a signal too, so a misspelt quantity
                      // cannot drop out unnoticed.
                      r["signals"] = Signal(R"({"index": 3, "state": "passed", "volts": []})");
                  },
                  "signals[0].volts: unknown field"}),
    [](const auto& info) { return std::string(info.param.what); });

// The array is valid JSON but no object, and the others are empty, cut off or followed by more
// text. All must surface as RecordFileError, so a caller never has to catch the JSON library's own
// exceptions.
TEST(RecordFile, RefusesTextsThatAreNotARecord) {
    for (const char* text : {"", "{", "[1, 2]", "{\"kind\": \"periodic\"} trailing"}) {
        EXPECT_THROW(ParseRecordFile(text), RecordFileError) << text;
    }
}

// A file that cannot be opened raises the same type as a file with bad content, so one catch
// covers both.
TEST(RecordFile, MissingFileIsRefused) {
    EXPECT_THROW(LoadRecordFile("/nonexistent/record.json"), RecordFileError);
}

}  // namespace
}  // namespace tesmar
