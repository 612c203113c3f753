/*
 * Turns a bench's unfinished verification into the text of its progress file and back, and carries
 * a saved one over into a newly built bench. Two layouts exist: the single verification's, for a
 * bench it can hold whole, and the bench's own, told apart by the key "positions". Saving writes
 * the text through ProgressFile. Resuming parses it inside a callback and once more for the
 * result, after which SettingsOf gives the settings to build the bench from and CarryOn fills it.
 * Bad content is reported as RecordFileError, its message led by the path of the field where one
 * is at fault.
 */
#include "tesmar/positions/bench_progress.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <limits>
#include <utility>

#include "tesmar/core/wizard_navigation.h"
#include "tesmar/protocol/json_fields.h"
#include "tesmar/protocol/record_file.h"

namespace tesmar {
namespace {

using nlohmann::json;

// Gives the names for writing and, through StateNamed, for reading, so a name changed here changes
// both and files already saved no longer match. The return after the switch serves a value outside
// the enum.
const char* StateName(PositionState state) {
    switch (state) {
        case PositionState::Running:
            return "running";
        case PositionState::LeftOut:
            return "left_out";
        case PositionState::TakenOut:
            return "taken_out";
    }
    return "running";
}

PositionState StateNamed(const std::string& name, const std::string& where) {
    for (PositionState state :
         {PositionState::Running, PositionState::LeftOut, PositionState::TakenOut}) {
        if (name == StateName(state)) {
            return state;
        }
    }
    throw RecordFileError(where + "state: must be running, left_out or taken_out");
}

// The limits are compared as long long before the value is narrowed: 4294967297 cast to int first
// would commonly become 1 and pass. A number written as 1.0 is a float to the JSON library and is
// refused, as is a missing key.
int WholeNumber(const json& object, const std::string& where, const char* key, int min, int max) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer() || it->get<long long>() < min ||
        it->get<long long>() > max) {
        throw RecordFileError(where + key + ": must be a whole number from " + std::to_string(min) +
                              " to " + std::to_string(max));
    }
    return static_cast<int>(it->get<long long>());
}

std::string Text(const json& object, const std::string& where, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        throw RecordFileError(where + key + ": must be a text");
    }
    return it->get<std::string>();
}

// Whether a file is of the bench's own layout (not a single verification's).
bool InBenchLayout(std::string_view text) {
    return ParseBoundedJson(text).contains("positions");
}

// A bench of one that the single verification's file holds whole.
bool AsSingle(const Bench& bench) {
    // The single layout is read back without a number, state, fault or event block. A position
    // numbered 3, left out, or with its event block at 5 would lose that, so it takes the bench
    // layout even when it is alone.
    const std::vector<BenchPosition*> positions = bench.Positions();
    return positions.size() == 1 && positions.front()->Runs() &&
           positions.front()->eventBlock == 0 && positions.front()->Number() == 1;
}

// `started` runs through the calls for all positions: the first one sets it from its record, the
// later ones must agree with it. `where` leads the messages, so a bad port of the second position
// is reported as "positions[1].port".
SavedPosition Position(const json& value, int index, std::optional<LocalTime>& started) {
    const std::string where = "positions[" + std::to_string(index) + "].";
    if (!value.is_object()) {
        throw RecordFileError("positions[" + std::to_string(index) + "]: must be an object");
    }
    // Unknown keys are refused, so a field added to the writer must be added to this list too, or
    // the program rejects its own files.
    for (const auto& [key, field] : value.items()) {
        if (key != "number" && key != "port" && key != "bit_rate" && key != "address" &&
            key != "state" && key != "fault" && key != "event_block" && key != "return_page" &&
            key != "record") {
            throw RecordFileError(where + key + ": unknown field");
        }
    }
    SavedPosition saved;
    saved.settings.number = WholeNumber(value, where, "number", 1, kMaxPositions);
    saved.settings.connection.comPort = Text(value, where, "port");
    saved.settings.connection.bitRate = Text(value, where, "bit_rate");
    saved.settings.connection.modbusAddress = Text(value, where, "address");
    saved.state = StateNamed(Text(value, where, "state"), where);
    saved.fault = Text(value, where, "fault");
    saved.eventBlock = WholeNumber(value, where, "event_block", 0, std::numeric_limits<int>::max());
    const int returnPage =
        WholeNumber(value, where, "return_page", kNoReturnPage, kInstrumentsPage - 1);
    const auto record = value.find("record");
    if (record == value.end()) {
        throw RecordFileError(where + "record: is missing");
    }
    // The record is turned back into text so that it passes the record file's own parser and its
    // checks, rather than a second reader here.
    RecordFile file = ParseRecordFile(record->dump());
    saved.record = std::move(file.record);
    // Must follow the move of the record, which would otherwise overwrite the page read from the
    // position's own field.
    saved.record.returnPageIndex = returnPage;
    saved.states = file.states;
    saved.steps = std::move(file.steps);
    if (!started) {
        started = file.localTime;
    } else if (!(file.localTime == *started)) {
        throw RecordFileError(where + "record: begun at another moment than the bench");
    }
    return saved;
}

}  // namespace

std::string BenchProgressText(const Bench& bench, const ProgressMarks& marks) {
    if (AsSingle(bench)) {
        const BenchPosition& only = *bench.Positions().front();
        // The marks are copied because the line in use comes from the position's connection,
        // whatever line the caller's marks hold.
        ProgressMarks single = marks;
        single.line = LineInUse{only.Connection().comPort, only.Connection().bitRate,
                                only.Connection().modbusAddress};
        return ProgressFileText(only.record, only.states, only.steps, single);
    }
    // The outer object is put together by hand so that each record can be inserted as the text
    // RecordFileText gives, without parsing it again.
    std::string text = "{\n\"format\": " + std::to_string(kProgressFileFormat) +
                       ",\n\"page\": " + std::to_string(marks.page) + ",\n";
    if (marks.finishing) {
        text += "\"finishing\": \"" + MomentToJson(*marks.finishing) + "\",\n";
    }
    text += "\"positions\": [";
    const char* separator = "\n";
    for (const BenchPosition* position : bench.Positions()) {
        const ConnectionSettings& c = position->Connection();
        const json head{{"number", position->Number()},
                        {"port", c.comPort},
                        {"bit_rate", c.bitRate},
                        {"address", c.modbusAddress},
                        {"state", StateName(position->State())},
                        {"fault", position->Fault()},
                        {"event_block", position->eventBlock},
                        {"return_page", position->record.returnPageIndex}};
        // The closing brace is cut off so that the record can be added as one more field:
        // {"number":1} becomes {"number":1 and then takes ,"record":...}. The library's dump
        // throws on text that is not UTF-8, so the connection's texts and the fault must be UTF-8.
        std::string fields = head.dump();
        fields.pop_back();  // the record follows as the record file writes it
        // Every record gets the same start moment from the marks; Position relies on this when it
        // compares them.
        text += separator + fields + ",\n\"record\": " +
                RecordFileText(position->record, position->steps, position->states, marks.started) +
                "}";
        separator = ",\n";
    }
    return text + "\n]\n}\n";
}

// The result is returned only after all checks have passed, so a caller gets a whole bench or an
// exception. Both layouts end in BenchProblems, which judges the settings together after each
// field has been read on its own.
BenchInProgress ParseBenchProgress(std::string_view text) {
    const json root = ParseBoundedJson(text);
    BenchInProgress saved;
    try {
        if (!root.is_object()) {
            throw RecordFileError("must be an object");
        }
        if (!root.contains("positions")) {
            VerificationInProgress single = ParseProgressFile(text);
            SavedPosition only;
            // A file without a line leaves the default connection in place, and the check of the
            // settings below decides whether that will do.
            if (single.line) {
                only.settings.connection = {single.line->bitRate, single.line->comPort,
                                            single.line->modbusAddress};
            }
            only.record = std::move(single.record);
            only.record.returnPageIndex = single.returnPageIndex;
            only.states = single.signalStates;
            only.steps = std::move(single.steps);
            saved.positions.push_back(std::move(only));
            saved.page = single.page;
            saved.started = single.started;
            saved.finishing = single.finishing;
            if (const auto problems = BenchProblems(SettingsOf(saved)); !problems.empty()) {
                throw RecordFileError("line: " + problems.front());
            }
            return saved;
        }
        for (const auto& [key, value] : root.items()) {
            if (key != "format" && key != "page" && key != "finishing" && key != "positions") {
                throw RecordFileError(key + ": unknown field");
            }
        }
        const int format = WholeNumber(root, "", "format", 1, std::numeric_limits<int>::max());
        // Lower format numbers from 1 up pass; only a higher one than this program writes is
        // refused.
        if (format > kProgressFileFormat) {
            throw RecordFileError("format " + std::to_string(format) +
                                  " is of a later version of the program");
        }
        saved.page = WholeNumber(root, "", "page", kIntroPage, kCompletionPage);
        if (const auto finishing = root.find("finishing"); finishing != root.end()) {
            saved.finishing = MomentFromJson(*finishing, "finishing");
        }
        // The key is known to exist here, since its absence led into the single layout above. Its
        // type and length are still open.
        const auto positions = root.find("positions");
        if (!positions->is_array() || positions->empty() ||
            positions->size() > static_cast<std::size_t>(kMaxPositions)) {
            throw RecordFileError("positions: must be a list of 1 to " +
                                  std::to_string(kMaxPositions) + " positions");
        }
        std::optional<LocalTime> started;
        int index = 0;
        for (const json& position : *positions) {
            saved.positions.push_back(Position(position, index++, started));
            // `index` has already been raised, so it equals the number of positions read: at the
            // second one it is 2 and the previous position is at [0]. Equal numbers fail as well,
            // so 1, 2, 2 is refused and no number occurs twice.
            if (index > 1 && saved.positions.back().settings.number <=
                                 saved.positions[index - 2].settings.number) {
                throw RecordFileError("positions: must be in number order");
            }
        }
        // Holds a value by now: the list is not empty, and the first position has set it.
        saved.started = *started;
        if (const auto problems = BenchProblems(SettingsOf(saved)); !problems.empty()) {
            throw RecordFileError("positions: " + problems.front());
        }
        return saved;
    } catch (const json::exception& e) {
        // Gives errors of the JSON library the type callers expect; a RecordFileError thrown above
        // passes through with its own message.
        throw RecordFileError(e.what());
    }
}

std::vector<PositionSettings> SettingsOf(const BenchInProgress& saved) {
    std::vector<PositionSettings> settings;
    for (const SavedPosition& position : saved.positions) {
        settings.push_back(position.settings);
    }
    return settings;
}

void CarryOn(const BenchInProgress& saved, Bench& bench) {
    for (const SavedPosition& from : saved.positions) {
        // The result is dereferenced at once, so the bench must have a position for each saved
        // number, as one built from SettingsOf has.
        BenchPosition& position = *bench.Position(from.settings.number);
        VerificationInProgress single;
        single.record = from.record;
        single.signalStates = from.states;
        single.steps = from.steps;
        single.returnPageIndex = from.record.returnPageIndex;
        CarryOn(single, position.record, position.states, position.steps);
        position.eventBlock = from.eventBlock;
        // Comes before the saved state is applied, so that LeaveOut or TakeOut has the last word.
        // A position saved as running needs nothing more. The fault is handed on only for one
        // taken out.
        position.PutBack();
        if (from.state == PositionState::LeftOut) {
            position.LeaveOut();
        } else if (from.state == PositionState::TakenOut) {
            position.TakeOut(from.fault);
        }
    }
}

// The caller can go on after false: the bench is only read here, and a failed write changes
// nothing in it.
bool SaveBench(ProgressFile& file, const Bench& bench, const ProgressMarks& marks) {
    if (file.WriteText(BenchProgressText(bench, marks))) {
        return true;
    }
    file.TellSaveFailed();
    return false;
}

std::optional<BenchInProgress> OfferBenchToResume(ProgressFile& file) {
    const std::optional<std::string> text = file.OfferToResume([](std::string_view text) {
        const BenchInProgress saved = ParseBenchProgress(text);
        // The count alone does not decide: a bench of one that was left out is in the bench layout
        // and gets the bench's question. Only a text without "positions" goes to the single
        // verification's parser.
        if (saved.positions.size() == 1 && !InBenchLayout(text)) {
            return ResumeQuestion(ParseProgressFile(text));
        }
        const LocalTime& t = saved.started;
        // The size is in bytes, and Cyrillic letters take two each in UTF-8; a longer wording must
        // still fit, as snprintf cuts off the rest.
        char question[256];
        std::snprintf(question, sizeof question,
                      "Обнаружена незавершенная поверка на стенде из %d мест, начатая "
                      "%02d.%02d.%04d в %02d:%02d. Продолжить ее?",
                      static_cast<int>(saved.positions.size()), t.day, t.month, t.year, t.hour,
                      t.minute);
        return std::string(question);
    });
    if (!text) {
        return std::nullopt;
    }
    // Parsed a second time because the callback can return only the question, not the bench it
    // read.
    return ParseBenchProgress(*text);
}

std::optional<BenchInProgress> TakeBenchBack(ProgressFile& file,
                                             const std::filesystem::path& path) {
    // The parse is here for its exception alone: a text that holds no valid bench throws out of
    // the callback. Its result is dropped and made again below.
    const std::optional<std::string> text = file.TakeBack(path, [](std::string_view text) {
        ParseBenchProgress(text);
        return std::string();
    });
    if (!text) {
        return std::nullopt;
    }
    return ParseBenchProgress(*text);
}

}  // namespace tesmar
