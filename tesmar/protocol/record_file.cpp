/*
 * Turns a verification record, with its step entries, page states and time, into JSON text and
 * back. Reading runs from LoadRecordFile through ParseRecordFile, which walks the parsed tree with
 * a Fields object for each JSON object, hands the values to checkers that return them typed or
 * throw with the field's path, and closes each object by refusing keys nobody asked for. Writing
 * runs through RecordFileText, which builds the same keys in a fixed order. The two directions
 * spell their keys and state words separately, so a change on one side must be repeated on the
 * other or written files stop loading.
 */
#include "tesmar/protocol/record_file.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>

#include "tesmar/protocol/json_fields.h"

namespace tesmar {
namespace {

using nlohmann::json;

// Never returns, which is why Kind and State can end on this call without a return value. Nothing
// here catches the exception, so a caller of ParseRecordFile gets a whole record or the error, not
// a half-filled record.
[[noreturn]] void Refuse(const std::string& field, const std::string& problem) {
    throw RecordFileError(field + ": " + problem);
}

// The fields of one JSON object, taken one by one; what nobody took is an unknown field.
class Fields {
public:
    // Keeps a pointer to the value and not a copy, so the JSON tree must outlive this object. An
    // empty path marks the root, whose fields are then named by their bare keys.
    Fields(const json& value, std::string path) : path_(std::move(path)) {
        if (!value.is_object()) {
            Refuse(Name(), "must be an object");
        }
        object_ = &value;
    }

    const json& Required(const std::string& key) {
        const json* value = Optional(key);
        if (!value) {
            Refuse(Field(key), "is missing");
        }
        return *value;
    }

    const json* Optional(const std::string& key) {
        // The key counts as taken even when it is absent. Null is returned for an absent key only;
        // a key that holds JSON null gives a pointer to that value, which the type checks then
        // refuse.
        taken_.insert(key);
        const auto it = object_->find(key);
        return it == object_->end() ? nullptr : &*it;
    }

    // Call it last: a key that has not been asked for yet would be reported as unknown. Without
    // this check a misspelt optional key, say "frequncy", would be dropped silently and its
    // samples lost.
    void RefuseUnknown() const {
        for (const auto& [key, value] : object_->items()) {
            if (!taken_.contains(key)) {
                Refuse(Field(key), "unknown field");
            }
        }
    }

    // Builds the path used in error messages: inside "signals[3]" the key "state" becomes
    // "signals[3].state".
    std::string Field(const std::string& key) const {
        return path_.empty() ? key : path_ + "." + key;
    }

private:
    std::string Name() const { return path_.empty() ? "record" : path_; }

    const json* object_ = nullptr;
    std::string path_;
    std::set<std::string> taken_;
};

std::string Item(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

bool Bool(const json& value, const std::string& field) {
    if (!value.is_boolean()) {
        Refuse(field, "must be true or false");
    }
    return value.get<bool>();
}

std::string Text(const json& value, const std::string& field) {
    if (!value.is_string()) {
        Refuse(field, "must be a text");
    }
    return value.get<std::string>();
}

double Number(const json& value, const std::string& field) {
    // The type is tested first because get<double> throws the JSON library's own exception on a
    // non-number, and that would not name the field. Whole numbers pass too, so 5 reads as 5.0.
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
        Refuse(field, "must be a number");
    }
    return value.get<double>();
}

int Integer(const json& value, const std::string& field, int min, int max) {
    // The JSON type depends on how the number is written, so 3.0 is refused although its value is
    // whole. Both bounds are included, and they are compared as long long: 3000000000 is refused
    // instead of being cut down to an int.
    if (!value.is_number_integer() || value.get<long long>() < min ||
        value.get<long long>() > max) {
        Refuse(field,
               "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return static_cast<int>(value.get<long long>());
}

// Returns the value it was given, so the check can be wrapped around an element, as Harmonics does
// with its pairs. Callers index a list only after this check, because operator[] on a const JSON
// array does not test its bounds.
const json& Array(const json& value, const std::string& field, std::size_t min, std::size_t max) {
    if (!value.is_array()) {
        Refuse(field, "must be a list");
    }
    if (value.size() < min || value.size() > max) {
        Refuse(field, min == max ? "must hold " + std::to_string(min) + " entries"
                                 : "must hold " + std::to_string(min) + " to " +
                                       std::to_string(max) + " entries");
    }
    return value;
}

template <std::size_t N>
std::array<std::string, N> Texts(const json& value, const std::string& field) {
    // The exact size is demanded before the loop, so a short list is an error and not a row of
    // blanks.
    Array(value, field, N, N);
    std::array<std::string, N> texts;
    for (std::size_t i = 0; i < N; ++i) {
        texts[i] = Text(value[i], Item(field, i));
    }
    return texts;
}

VerificationKind Kind(const json& value, const std::string& field) {
    const std::string kind = Text(value, field);
    if (kind == "primary") {
        return VerificationKind::Primary;
    }
    if (kind == "periodic") {
        return VerificationKind::Periodic;
    }
    Refuse(field, "must be \"primary\" or \"periodic\"");
}

bool IsLeapYear(int year) {
    // 2024 is a leap year by the first rule, 1900 is not because it divides by 100, and 2000 is
    // one again because it divides by 400.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

LocalTime Time(const json& value, const std::string& field) {
    const std::string text = Text(value, field);
    LocalTime time;
    int consumed = 0;
    // Three conditions fix the shape: 16 characters, five numbers converted, and %n, which sscanf
    // leaves out of its result, showing that the scan used all 16. "2026-12-15T9:05" has 15
    // characters and is refused.
    const bool parsed = text.size() == 16 &&
                        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d%n", &time.year, &time.month,
                                    &time.day, &time.hour, &time.minute, &consumed) == 5 &&
                        consumed == 16;
    constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The order of the tests matters: a failed parse stops before the numbers are looked at, and
    // the month is known to be 1 to 12 before it indexes the day table. The leap-year term adds 1
    // as a bool, so February 2024 allows 28 + 1 = 29 days and February 2026 allows 28.
    const bool valid =
        parsed && time.year >= 1 && time.month >= 1 && time.month <= 12 && time.day >= 1 &&
        time.day <= kDaysInMonth[time.month - 1] + (time.month == 2 && IsLeapYear(time.year)) &&
        time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59;
    if (!valid) {
        Refuse(field, "must be a local time like \"2026-12-15T09:05\"");
    }
    return time;
}

// A listed quantity holds only the listed samples, in the listed order.
void Measure(ValueBase& value, const json& samples, const std::string& field) {
    Array(samples, field, 0, std::numeric_limits<std::size_t>::max());
    // An empty list still resets the quantity, whereas a key left out of the file never gets here
    // and leaves the quantity as it was.
    value.Reset();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        value.AddSample(Number(samples[i], Item(field, i)));
    }
}

SignalState State(const json& value, const std::string& field) {
    const std::string state = Text(value, field);
    if (state == "passed") {
        return SignalState::Passed;
    }
    if (state == "failed") {
        return SignalState::Failed;
    }
    if (state == "untested") {
        return SignalState::NotTested;
    }
    Refuse(field, "must be \"passed\", \"failed\" or \"untested\"");
}

constexpr const char* kPhaseNames[kPhaseCount] = {"A", "B", "C"};

void Harmonics(VerificationRecord& record, int signal, const json& value,
               const std::string& field) {
    Fields phases(value, field);
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        const json* list = phases.Optional(kPhaseNames[phase]);
        if (!list) {
            continue;
        }
        const std::string listField = phases.Field(kPhaseNames[phase]);
        Array(*list, listField, 0, std::numeric_limits<std::size_t>::max());
        // The same order may appear in several pairs of one phase. Its accumulator is reset at the
        // first of them only, so pairs for one order at positions 0 and 2 both count. The set is
        // new for each phase because each phase has its own accumulators.
        std::set<int> reset;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const std::string pairField = Item(listField, i);
            const json& pair = Array((*list)[i], pairField, 2, 2);
            const int order =
                Integer(pair[0], Item(pairField, 0), kFirstHarmonicOrder, kLastHarmonicOrder);
            const double sample = Number(pair[1], Item(pairField, 1));
            KU& harmonic = record.HarmonicAt(phase, signal, order);
            if (reset.insert(order).second) {
                harmonic.Reset();
            }
            harmonic.AddSample(sample);
        }
    }
    phases.RefuseUnknown();
}

void Voltages(VerificationRecord& record, int signal, const json& value, const std::string& field) {
    Fields phases(value, field);
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        if (const json* list = phases.Optional(kPhaseNames[phase])) {
            Measure(record.deviation[phase][signal], *list, phases.Field(kPhaseNames[phase]));
        }
    }
    phases.RefuseUnknown();
}

void Signal(RecordFile& file, const json& value, const std::string& field, std::set<int>& listed) {
    Fields fields(value, field);
    // The index is read first because the duplicate check, the state and the choice of allowed
    // quantities all depend on it. `listed` is shared by the entries of one file.
    const int signal =
        Integer(fields.Required("index"), fields.Field("index"), 0, kSignalCount - 1);
    if (!listed.insert(signal).second) {
        Refuse(fields.Field("index"), "signal " + std::to_string(signal) + " is listed twice");
    }
    file.states.SetState(signal, State(fields.Required("state"), fields.Field("state")));

    VerificationRecord& record = file.record;
    const bool voltageSignal = signal < kVoltageSignalCount;
    // Each quantity exists only for its own kind of signal.
    const auto quantity = [&](const char* key, bool applies) -> const json* {
        // A quantity of the wrong kind is refused here, before its caller uses the signal number.
        // That keeps an event signal from indexing the frequency, k0u, k2u and deviation arrays,
        // and a voltage signal from reaching EventLevel and EventDuration. An absent key gives
        // null and its quantity stays untouched.
        const json* list = fields.Optional(key);
        if (list && !applies) {
            Refuse(fields.Field(key),
                   voltageSignal ? "only for signals 18 to 25" : "only for signals 0 to 17");
        }
        return list;
    };
    if (const json* list = quantity("frequency", voltageSignal)) {
        Measure(record.frequency[signal], *list, fields.Field("frequency"));
    }
    if (const json* list = quantity("k0u", voltageSignal)) {
        Measure(record.k0u[signal], *list, fields.Field("k0u"));
    }
    if (const json* list = quantity("k2u", voltageSignal)) {
        Measure(record.k2u[signal], *list, fields.Field("k2u"));
    }
    if (const json* phases = quantity("voltage", voltageSignal)) {
        Voltages(record, signal, *phases, fields.Field("voltage"));
    }
    if (const json* phases = quantity("harmonics", voltageSignal)) {
        Harmonics(record, signal, *phases, fields.Field("harmonics"));
    }
    if (const json* list = quantity("event", !voltageSignal)) {
        Measure(record.EventLevel(signal), *list, fields.Field("event"));
    }
    if (const json* list = quantity("duration", !voltageSignal)) {
        Measure(record.EventDuration(signal), *list, fields.Field("duration"));
    }
    fields.RefuseUnknown();
}

void PagesShown(SignalStateTable& states, const json& value, const std::string& field) {
    Fields pages(value, field);
    const std::pair<const char*, SignalPage> kPages[] = {
        {"triangle", SignalPage::Triangle}, {"star", SignalPage::Star}, {"dips", SignalPage::Dips}};
    for (const auto& [key, page] : kPages) {
        // All three pages must be named, so a page that was not shown is an explicit false and not
        // a missing key.
        states.SetShown(page, Bool(pages.Required(key), pages.Field(key)));
    }
    pages.RefuseUnknown();
}

void Instruments(StepResults& steps, const json& value, const std::string& field) {
    // The upper limit guards the fixed table that the loop indexes. A shorter list is accepted and
    // leaves the later rows as they were.
    Array(value, field, 0, kInstrumentRows);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto cells = Texts<3>(value[i], Item(field, i));
        steps.instruments[i] = {cells[0], cells[1], cells[2]};
    }
}

}  // namespace

RecordFile ParseRecordFile(std::string_view text) {
    // Must live as long as `fields` and the references handed out below, which all point into this
    // tree.
    const json root = ParseBoundedJson(text);
    RecordFile file;
    Fields fields(root, "");
    // The return type is spelled out because the lambda would otherwise return a copy of the JSON
    // value.
    const auto required = [&](const char* key) -> const json& { return fields.Required(key); };
    const auto name = [&](const char* key) { return fields.Field(key); };

    file.record.kind = Kind(required("kind"), name("kind"));
    // -1 is accepted because a record may be kept before its serial number is known.
    file.record.serialNumber = Integer(required("serial_number"), name("serial_number"), -1,
                                       std::numeric_limits<std::int32_t>::max());
    file.localTime = Time(required("local_time"), name("local_time"));

    StepResults& steps = file.steps;
    steps.temperature = Text(required("temperature"), name("temperature"));
    steps.humidity = Text(required("humidity"), name("humidity"));
    steps.climateOk = Bool(required("climate_ok"), name("climate_ok"));
    steps.inspectionConfirmed =
        Bool(required("inspection_confirmed"), name("inspection_confirmed"));
    steps.insulationResistance = Texts<4>(required("insulation"), name("insulation"));
    steps.insulationOk = Bool(required("insulation_ok"), name("insulation_ok"));
    steps.strengthPassed = Bool(required("strength_passed"), name("strength_passed"));
    steps.inputResistance = Texts<3>(required("input_resistance"), name("input_resistance"));
    steps.inputCapacitance = Texts<3>(required("input_capacitance"), name("input_capacitance"));
    steps.inputResistanceOk = Bool(required("input_resistance_ok"), name("input_resistance_ok"));
    steps.inputCapacitanceOk = Bool(required("input_capacitance_ok"), name("input_capacitance_ok"));
    Instruments(steps, required("instruments"), name("instruments"));
    PagesShown(file.states, required("pages_shown"), name("pages_shown"));

    // The list, or single signals in it, may be left out; an unlisted signal keeps the state and
    // quantities of the fresh record. The size limit alone would let a signal appear twice, which
    // is why `listed` is passed along.
    if (const json* signals = fields.Optional("signals")) {
        Array(*signals, name("signals"), 0, kSignalCount);
        std::set<int> listed;
        for (std::size_t i = 0; i < signals->size(); ++i) {
            Signal(file, (*signals)[i], Item(name("signals"), i), listed);
        }
    }
    fields.RefuseUnknown();
    return file;
}

namespace {

using ordered = nlohmann::ordered_json;

ordered Samples(const ValueBase& value) {
    // A count of 3 with the deciding sample 0.25 becomes [0.25, 0.25, 0.25]; Measure adds these
    // one by one and arrives at the same count.
    return ordered(std::vector<double>(static_cast<std::size_t>(value.count), value.extreme));
}

std::string TimeText(const LocalTime& time) {
    char text[32];
    // The zero padding is part of the format: 5 March 2026, 9:05 gives "2026-03-05T09:05", the 16
    // characters that Time insists on.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", time.year, time.month, time.day,
                  time.hour, time.minute);
    return text;
}

const char* StateText(SignalState state) {
    // There is no default case, so a compiler can warn when a new state is added without a word
    // for it. A new word must also be added to State.
    switch (state) {
        case SignalState::Passed:
            return "passed";
        case SignalState::Failed:
            return "failed";
        case SignalState::NotTested:
            break;
    }
    return "untested";
}

// The quantities of one signal that received samples.
ordered SignalEntry(const VerificationRecord& record, int signal, SignalState state) {
    ordered entry{{"index", signal}, {"state", StateText(state)}};
    const auto add = [&](const char* key, const ValueBase& value) {
        if (value.count > 0) {
            entry[key] = Samples(value);
        }
    };
    // Event signals leave here, because the arrays below are indexed by voltage signal numbers
    // only.
    if (signal >= kVoltageSignalCount) {
        add("event", record.EventLevel(signal));
        add("duration", record.EventDuration(signal));
        return entry;
    }
    add("frequency", record.frequency[signal]);
    add("k0u", record.k0u[signal]);
    add("k2u", record.k2u[signal]);
    ordered voltage = ordered::object();
    ordered harmonics = ordered::object();
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        if (const auto& deviation = record.deviation[phase][signal]; deviation.count > 0) {
            voltage[kPhaseNames[phase]] = Samples(deviation);
        }
        ordered pairs = ordered::array();
        for (int order = kFirstHarmonicOrder; order <= kLastHarmonicOrder; ++order) {
            const KU& harmonic = record.HarmonicAt(phase, signal, order);
            // Repeats the pair once per sample, as Samples does for the plain quantities. The
            // number in front makes the braces a two-element array, the form Harmonics reads.
            // Pairs come out grouped by rising order, whatever order the samples arrived in.
            for (int i = 0; i < harmonic.count; ++i) {
                pairs.push_back({order, harmonic.extreme});
            }
        }
        if (!pairs.empty()) {
            harmonics[kPhaseNames[phase]] = std::move(pairs);
        }
    }
    // An empty object would read back just as well; leaving it out keeps the entry to quantities
    // that have samples.
    if (!voltage.empty()) {
        entry["voltage"] = std::move(voltage);
    }
    if (!harmonics.empty()) {
        entry["harmonics"] = std::move(harmonics);
    }
    return entry;
}

}  // namespace

std::string RecordFileText(const VerificationRecord& record, const StepResults& steps,
                           const SignalStateTable& states, const LocalTime& localTime) {
    ordered instruments = ordered::array();
    for (const InstrumentRow& row : steps.instruments) {
        // Blank rows are written too, so that each instrument keeps its row when Instruments fills
        // the table by position.
        instruments.push_back({row.name, row.lastCheck, row.interval});
    }
    ordered shown = ordered::object();
    ordered signals = ordered::array();
    const std::pair<const char*, SignalPage> kPages[] = {
        {"triangle", SignalPage::Triangle}, {"star", SignalPage::Star}, {"dips", SignalPage::Dips}};
    for (const auto& [key, page] : kPages) {
        const bool exists = states.PageShown(page);
        shown[key] = exists;
        for (int item = 0; item < ItemCountOn(page); ++item) {
            // The table is asked for a state only when the page was shown; items of other pages
            // are written as untested. Their samples are still written if there are any.
            const SignalState state =
                exists ? states.ItemState(page, item) : SignalState::NotTested;
            // Entries follow the pages and not the signal numbers. The reader goes by "index", so
            // their order carries no meaning.
            signals.push_back(SignalEntry(record, SignalAt(page, item), state));
        }
    }
    const ordered root{
        {"kind", record.kind == VerificationKind::Primary ? "primary" : "periodic"},
        {"serial_number", record.serialNumber},
        {"local_time", TimeText(localTime)},
        {"temperature", steps.temperature},
        {"humidity", steps.humidity},
        {"climate_ok", steps.climateOk},
        {"inspection_confirmed", steps.inspectionConfirmed},
        {"insulation", steps.insulationResistance},
        {"insulation_ok", steps.insulationOk},
        {"strength_passed", steps.strengthPassed},
        {"input_resistance", steps.inputResistance},
        {"input_capacitance", steps.inputCapacitance},
        {"input_resistance_ok", steps.inputResistanceOk},
        {"input_capacitance_ok", steps.inputCapacitanceOk},
        {"instruments", std::move(instruments)},
        {"pages_shown", std::move(shown)},
        {"signals", std::move(signals)},
    };
    // ordered_json keeps the keys in the order given above, so the same input gives the same text.
    // dump throws if a text is not valid UTF-8.
    return root.dump(2) + "\n";
}

RecordFile LoadRecordFile(const std::filesystem::path& path) {
    // Binary mode hands the bytes to the parser as they are, without line-end translation on
    // Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        throw RecordFileError(path.string() + ": cannot be opened");
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw RecordFileError(path.string() + ": cannot be read");
    }
    return ParseRecordFile(text);
}

}  // namespace tesmar
