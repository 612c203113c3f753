/*
 * Turns one line of control text into one reply. Execute splits the line into words, takes off a
 * leading "recorder K" to choose the bench, and hands the lower-cased command and its arguments to
 * a Session made for that one command. Session looks the command up in a table of handlers; a
 * handler checks its arguments, reads or changes the bench through Bench::With, and builds its
 * answer with Ok or Refuse. Handlers check before they change anything, so a refused command
 * leaves the bench's settings as they were. StatusLine gathers the state for the status command
 * and can also be called on its own.
 */
#include "emulators/recorder/control_commands.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>
#include <vector>

#include "tesmar/measure/signal_programme.h"

namespace emu {
namespace {

using Args = std::vector<std::string>;

// Carries its own "ok", so Help returns it as it stands instead of passing it through Ok. The
// literals join into a single line without a line break, because a reply is one line.
constexpr const char* kHelp =
    "ok commands: status | signal N (1-26) | error QUANTITY [A|B|C] [ORDER] VALUE | "
    "error clear | noise on|off | play [dip DEPTH MS | overvoltage FACTOR MS] | "
    "autoplay on|off | clock [set YYYY-MM-DD HH:MM:SS | shift SECONDS | now | start] | logout | "
    "fault silence|busy|checksum|address|noise [N|Ts] | fault exception CODE [N|Ts] | "
    "fault drop [N|Ts] [BYTES] | fault clear | latency MS | quit | "
    "recorder K COMMAND (to recorder K of several; the signal is every recorder's)";

// An empty text gives a bare "ok" without a trailing blank.
ControlReply Ok(std::string text = {}) {
    return {true, text.empty() ? "ok" : "ok " + text, false};
}

// The detail follows the error text after a colon: BadSignal with "30" gives "error: no such
// signal (1-26): 30". Details quoted from the command are words from Split and hold no line
// breaks, so the reply stays one line.
ControlReply Refuse(ControlError error, const std::string& detail = {}) {
    std::string text = "error: " + ControlErrorText(error);
    if (!detail.empty()) {
        text += ": " + detail;
    }
    return {false, text, false};
}

std::string Lower(std::string s) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char holds for bytes above 127 where char is signed.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Words are separated by runs of whitespace and there is no quoting, so an argument cannot contain
// a blank. No word returned is empty, which lets callers use front() and back() on one.
Args Split(std::string_view line) {
    Args words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        }
        // Trailing whitespace leaves i equal to start at the end of the line; without this test it
        // would add an empty word.
        if (i > start) {
            words.emplace_back(line.substr(start, i - start));
        }
    }
    return words;
}

// A whole word as a number; "nan" and "inf" are no measurement errors.
template <typename T>
std::optional<T> Number(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    // from_chars skips no blanks and takes no leading '+'. It stops at the first character that
    // does not fit, so "12x" leaves ptr short of end and is refused; empty text and values too
    // large for T come back as an error in ec.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    return value;
}

// A wrong number of words and a wrong word both give no value, so callers answer either with the
// same BadOnOff.
std::optional<bool> OnOff(const Args& args) {
    if (args.size() != 1) {
        return std::nullopt;
    }
    const std::string word = Lower(args[0]);
    if (word == "on") {
        return true;
    }
    if (word == "off") {
        return false;
    }
    return std::nullopt;
}

std::string FormatTime(std::int64_t secondsSince2000) {
    const tesmar::LocalTime t = TimeFromSecondsSince2000(secondsSince2000);
    // The usual text takes 19 characters and the terminator; snprintf cuts off anything that would
    // run past the buffer.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

std::optional<std::int64_t> ParseTime(const std::string& date, const std::string& time) {
    tesmar::LocalTime t;
    // Catches text after the last number: sscanf returns 3 when the word ends there and 4 when a
    // character follows, so "12:30:00x" is refused.
    char tail = 0;
    if (std::sscanf(date.c_str(), "%d-%d-%d%c", &t.year, &t.month, &t.day, &tail) != 3 ||
        std::sscanf(time.c_str(), "%d:%d:%d%c", &t.hour, &t.minute, &t.second, &tail) != 3) {
        return std::nullopt;
    }
    const std::int64_t seconds = SecondsSince2000(t);
    // Rejects 2026-02-30 and the like: a real date converts back to itself.
    if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
        t.second > 59 || !(TimeFromSecondsSince2000(seconds) == t)) {
        return std::nullopt;
    }
    return seconds;
}

// "N" requests or "Ts" seconds.
bool ParseSpan(const std::string& text, const tesmar::Clock& clock, Fault& fault) {
    // The last letter chooses the meaning: "5" sets requests to 5, while "2.5s" sets until to 2500
    // ms after the current monotonic time. The other field keeps what the caller's Fault held. A
    // lone "s" leaves an empty number and is refused.
    if (!text.empty() && (text.back() == 's' || text.back() == 'S')) {
        const auto seconds = Number<double>(std::string_view(text).substr(0, text.size() - 1));
        // Written as a negated "greater than" so that zero and negative values both fail. The
        // upper bound keeps the product in milliseconds, at most 1e9, far inside 64 bits.
        if (!seconds || !(*seconds > 0) || *seconds > 1e6) {
            return false;
        }
        fault.until = clock.Monotonic() +
                      std::chrono::milliseconds(static_cast<std::int64_t>(*seconds * 1000));
        return true;
    }
    const auto n = Number<int>(text);
    if (!n || *n < 1) {
        return false;
    }
    fault.requests = *n;
    return true;
}

// Lives for a single command and holds references only, so the bench and the list passed in must
// outlive it. Handlers act on bench_, the recorder addressed; Play is the one that goes through
// all_.
class Session {
public:
    Session(Bench& bench, const std::vector<Bench*>& all) : bench_(bench), all_(all) {}

    // The keys are lower case and the lookup is exact, so the caller must pass the command in
    // lower case. A new command needs a handler of this signature, an entry in the table and a
    // mention in kHelp.
    ControlReply Run(const std::string& command, const Args& args) {
        using Handler = ControlReply (Session::*)(const Args&);
        static const std::map<std::string, Handler> handlers = {
            {"help", &Session::Help},         {"status", &Session::Status},
            {"signal", &Session::Signal},     {"error", &Session::Error},
            {"noise", &Session::Noise},       {"play", &Session::Play},
            {"autoplay", &Session::AutoPlay}, {"clock", &Session::Clock},
            {"logout", &Session::LogOut},     {"fault", &Session::FaultCommand},
            {"latency", &Session::Latency},   {"quit", &Session::Quit},
        };
        const auto it = handlers.find(command);
        if (it == handlers.end()) {
            return Refuse(ControlError::UnknownCommand, command);
        }
        return (this->*(it->second))(args);
    }

private:
    ControlReply Help(const Args&) { return {true, kHelp, false}; }

    ControlReply Status(const Args&) { return Ok(StatusLine(bench_)); }

    // Stops nothing itself: the third field tells whoever called Execute that quit was asked for.
    ControlReply Quit(const Args&) { return {true, "ok bye", true}; }

    ControlReply Signal(const Args& args) {
        if (args.size() != 1) {
            return Refuse(args.empty() ? ControlError::MissingArgument
                                       : ControlError::ExtraArgument);
        }
        const auto n = Number<int>(args[0]);
        // Signals are counted from 1 in the command and from 0 in the calibrator, so "signal 26"
        // selects index 25. A false result from Select is answered in the same way as a word that
        // is no number.
        if (!n || !bench_.With([&](Bench& b) { return b.calibrator.Select(*n - 1); })) {
            return Refuse(ControlError::BadSignal, args[0]);
        }
        return Ok("signal " + std::to_string(*n));
    }

    ControlReply Noise(const Args& args) {
        const auto on = OnOff(args);
        if (!on) {
            return Refuse(ControlError::BadOnOff);
        }
        bench_.With([&](Bench& b) { b.measuring.SetNoise(*on); });
        return Ok(*on ? "noise on" : "noise off");
    }

    ControlReply AutoPlay(const Args& args) {
        const auto on = OnOff(args);
        if (!on) {
            return Refuse(ControlError::BadOnOff);
        }
        bench_.With([&](Bench& b) { b.recorder.SetAutoPlay(*on); });
        return Ok(*on ? "autoplay on" : "autoplay off");
    }

    ControlReply LogOut(const Args&) {
        bench_.With([](Bench& b) { b.recorder.LogOut(); });
        return Ok("logged out");
    }

    ControlReply Latency(const Args& args) {
        constexpr int kLongest = 10'000;  // ms; well past the wizard's response timeout
        if (args.size() != 1) {
            return Refuse(args.empty() ? ControlError::MissingArgument
                                       : ControlError::ExtraArgument);
        }
        const auto ms = Number<int>(args[0]);
        // Zero is accepted, so the latency can be taken away again with "latency 0".
        if (!ms || *ms < 0 || *ms > kLongest) {
            return Refuse(ControlError::BadNumber, args[0]);
        }
        bench_.With([&](Bench& b) { b.replyLatency = std::chrono::milliseconds(*ms); });
        return Ok("latency " + std::to_string(*ms) + " ms");
    }

    ControlReply Error(const Args& args);
    ControlReply Play(const Args& args);
    ControlReply Clock(const Args& args);
    ControlReply FaultCommand(const Args& args);

    Bench& bench_;
    const std::vector<Bench*>& all_;  // every recorder on the calibrator
};

// The form is quantity, optional phase and order, value. "error harmonic B 5 1.5" narrows phases
// to {1} and orders to {5} and stores 1.5 in that one cell; "error harmonic 1.5" stores it for
// every phase and order.
ControlReply Session::Error(const Args& args) {
    if (args.empty()) {
        return Refuse(ControlError::MissingArgument);
    }
    const std::string quantity = Lower(args[0]);
    if (quantity == "clear") {
        // Assigning an empty value puts every field back to its default in one step, including
        // fields that have no setter below.
        bench_.With([](Bench& b) { b.measuring.Errors() = {}; });
        return Ok("errors cleared");
    }
    if (args.size() < 2) {
        return Refuse(ControlError::MissingArgument);
    }
    // The value is the last word whatever stands before it, so it is read first and the loop below
    // stops short of it.
    const auto value = Number<double>(args.back());
    if (!value) {
        return Refuse(ControlError::BadNumber, args.back());
    }
    const bool perPhase = quantity == "voltage" || quantity == "harmonic";
    // Without a qualifier an error applies to all three phases and all orders. A qualifier
    // replaces the list rather than adding to it, so "error voltage A B 2" sets phase B alone.
    std::vector<int> phases = {0, 1, 2};
    std::vector<int> orders;
    for (int n = tesmar::kFirstHarmonicOrder; n < tesmar::kFirstHarmonicOrder + kHarmonicOrders;
         ++n) {
        orders.push_back(n);
    }
    // The bound i + 1 leaves out the last word, which is the value. Phase and order may come in
    // either sequence, because each word is judged by its own form.
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        const std::string word = Lower(args[i]);
        if (perPhase && word.size() == 1 && word[0] >= 'a' && word[0] <= 'c') {
            phases = {word[0] - 'a'};
        } else if (quantity == "harmonic") {
            const auto order = Number<int>(word);
            if (!order || *order < 2 || *order > 40) {
                return Refuse(ControlError::BadOrder, args[i]);
            }
            orders = {*order};
        } else {
            // A word that does not fit is a bad phase for voltage, but simply one too many for a
            // quantity without phases. An unknown quantity followed by such a word is refused
            // here, before its name is looked up.
            return Refuse(perPhase ? ControlError::BadPhase : ControlError::ExtraArgument, args[i]);
        }
    }

    // The lambdas capture value, phases and orders by reference, so the map has to be built anew
    // on each call; a static one would keep references to locals of a call that has ended.
    const std::map<std::string, std::function<void(MeasurementErrors&)>> setters = {
        {"frequency", [&](MeasurementErrors& e) { e.frequency = *value; }},
        {"k0u", [&](MeasurementErrors& e) { e.k0u = *value; }},
        {"k2u", [&](MeasurementErrors& e) { e.k2u = *value; }},
        {"dip", [&](MeasurementErrors& e) { e.dipDepth = *value; }},
        {"overvoltage", [&](MeasurementErrors& e) { e.overvoltageFactor = *value; }},
        {"duration", [&](MeasurementErrors& e) { e.durationMs = *value; }},
        {"voltage",
         [&](MeasurementErrors& e) {
             for (int k : phases) {
                 e.voltagePercent[k] = *value;
             }
         }},
        {"harmonic",
         [&](MeasurementErrors& e) {
             for (int k : phases) {
                 for (int n : orders) {
                     // The array starts at the first harmonic order, so the order is shifted down
                     // to an index. The check above and the default list must stay within the
                     // kHarmonicOrders entries that start there.
                     e.harmonic[k][n - tesmar::kFirstHarmonicOrder] = *value;
                 }
             }
         }},
    };
    const auto setter = setters.find(quantity);
    if (setter == setters.end()) {
        return Refuse(ControlError::BadQuantity, args[0]);
    }
    // Runs after the lookup has succeeded, so an unknown quantity changes no error.
    bench_.With([&](Bench& b) { setter->second(b.measuring.Errors()); });
    std::string echo;
    for (const auto& a : args) {
        echo += " " + a;
    }
    return Ok("error" + echo);
}

// With no arguments the event comes from the selected signal; otherwise it is built from kind,
// level and duration, as in "play dip 30 200" for a depth of 30 and 200 ms. Both forms end in the
// same loop over the recorders.
ControlReply Session::Play(const Args& args) {
    std::optional<VoltageEvent> event;
    if (args.empty()) {
        event = bench_.With([](Bench& b) { return b.calibrator.Event(); });
        if (!event) {
            return Refuse(ControlError::BadSignal, "the selected signal has no dip or overvoltage");
        }
    } else {
        if (args.size() < 3) {
            return Refuse(ControlError::MissingArgument);
        }
        if (args.size() > 3) {
            return Refuse(ControlError::ExtraArgument, args[3]);
        }
        const std::string kind = Lower(args[0]);
        const auto level = Number<double>(args[1]);
        const auto duration = Number<double>(args[2]);
        if (!level || !duration || *duration < 0) {
            // Names the word at fault: the level if it is no number, otherwise the duration, which
            // may be no number or negative.
            return Refuse(ControlError::BadNumber, !level ? args[1] : args[2]);
        }
        // A dip's depth runs from 0 to 100 inclusive, while an overvoltage's factor must exceed 1.
        // A level out of range is refused together with an unknown kind, which is why the refusal
        // quotes both words: "play dip 120 50" quotes "dip 120".
        if (kind == "dip" && *level >= 0 && *level <= 100) {
            event = Dip(*level, *duration);
        } else if (kind == "overvoltage" && *level > 1) {
            event = Overvoltage(*level, *duration);
        } else {
            return Refuse(ControlError::BadQuantity, args[0] + " " + args[1]);
        }
    }
    // The calibrator plays it on every recorder wired to it.
    std::string loggedBy;
    for (std::size_t k = 0; k < all_.size(); ++k) {
        // Each recorder is entered through its own With, even when the command was addressed to
        // one of them. A true result counts as logged, and k + 1 turns the index into the number
        // used by the "recorder K" prefix, so indices 0 and 2 give "1, 3".
        if (all_[k]->With([&](Bench& b) { return b.recorder.Play(*event); })) {
            loggedBy += (loggedBy.empty() ? "" : ", ") + std::to_string(k + 1);
        }
    }
    if (all_.size() > 1 && !loggedBy.empty()) {
        return Ok("played; logged by recorder " + loggedBy);
    }
    // Not being logged is still a success, since the event was played. This reply also serves a
    // bench of several recorders when none of them logged it.
    return Ok(!loggedBy.empty() ? "played and logged"
                                : "played; not logged: no recording has reached its start minute");
}

// Each form works out the new time in seconds since 2000 and one Set at the end applies it. A
// wrong word, a wrong number of words or an unreadable time leaves seconds empty and ends in the
// one BadTime answer, which lists the forms.
ControlReply Session::Clock(const Args& args) {
    if (args.empty()) {
        return Ok(FormatTime(bench_.With([](Bench& b) { return b.recorder.Clock().Seconds(); })));
    }
    const std::string what = Lower(args[0]);
    std::optional<std::int64_t> seconds;
    if (what == "set" && args.size() == 3) {
        seconds = ParseTime(args[1], args[2]);
    } else if (what == "shift" && args.size() == 2) {
        // Number takes no leading '+', so it is removed here: "+60" is read as 60, and "-60" goes
        // through as it is.
        const auto shift =
            Number<std::int64_t>(args[1].front() == '+' ? args[1].substr(1) : args[1]);
        if (shift) {
            seconds = bench_.With([](Bench& b) { return b.recorder.Clock().Seconds(); }) + *shift;
        }
    } else if (what == "now" && args.size() == 1) {
        // Takes the time from the bench's clock, which is separate from the recorder's own clock
        // that this command sets.
        seconds = bench_.With([](Bench& b) { return SecondsSince2000(b.clock.Now()); });
    } else if (what == "start" && args.size() == 1) {
        // Spares a test the wait for a recording's start minute.
        const RecorderStatus s = bench_.With([](Bench& b) { return b.recorder.Status(); });
        if (!s.recording) {
            return Refuse(ControlError::NoRecording);
        }
        // Moves the recorder's clock to the start of its recording, so nothing has to wait for
        // real time to get there.
        seconds = s.recordingStart;
    }
    if (!seconds) {
        return Refuse(ControlError::BadTime);
    }
    bench_.With([&](Bench& b) { b.recorder.Clock().Set(*seconds); });
    return Ok(FormatTime(*seconds));
}

// Reads the words from left to right, with next marking the first one not yet used: kind, a code
// for exception, a span, and a byte count for drop. "fault drop 3 2" gives requests 3 and bytes 2;
// "fault exception 4 10s" gives code 4 for ten seconds.
ControlReply Session::FaultCommand(const Args& args) {
    if (args.empty()) {
        return Refuse(ControlError::MissingArgument);
    }
    const std::string kind = Lower(args[0]);
    // With further words "clear" is not taken here and, having no entry in the table below, is
    // refused as an unknown fault.
    if (kind == "clear" && args.size() == 1) {
        bench_.With([](Bench& b) { b.faults.Clear(); });
        return Ok("faults cleared");
    }
    static const std::map<std::string, FaultKind> kinds = {
        {"silence", FaultKind::Silence},     {"busy", FaultKind::Busy},
        {"exception", FaultKind::Exception}, {"checksum", FaultKind::BadChecksum},
        {"drop", FaultKind::DropBytes},      {"address", FaultKind::ForeignAddress},
        {"noise", FaultKind::Noise},
    };
    const auto it = kinds.find(kind);
    if (it == kinds.end()) {
        return Refuse(ControlError::BadFault, args[0]);
    }
    Fault fault;
    fault.kind = it->second;
    std::size_t next = 1;
    if (fault.kind == FaultKind::Exception) {
        // The code is required, so a missing one gets the same refusal as one out of range. The
        // limit of 127 also makes the cast to eight bits lossless.
        const auto code = next < args.size() ? Number<int>(args[next]) : std::nullopt;
        if (!code || *code < 1 || *code > 127) {
            return Refuse(ControlError::BadExceptionCode);
        }
        fault.exception = static_cast<std::uint8_t>(*code);
        ++next;
    }
    if (next < args.size()) {
        // Parsed inside With because a span in seconds is counted from the bench's monotonic
        // clock. Without a span the defaults of Fault stand.
        if (!bench_.With([&](Bench& b) { return ParseSpan(args[next], b.clock, fault); })) {
            return Refuse(ControlError::BadNumber, args[next]);
        }
        ++next;
    }
    // A byte count is reached only after a span, because the first number is always taken as the
    // span: "fault drop 2" means two requests, not two bytes.
    if (fault.kind == FaultKind::DropBytes && next < args.size()) {
        const auto bytes = Number<int>(args[next]);
        if (!bytes || *bytes < 1) {
            return Refuse(ControlError::BadNumber, args[next]);
        }
        fault.bytes = *bytes;
        ++next;
    }
    // Checked before the fault is added, so a command with a word too many adds nothing.
    if (next < args.size()) {
        return Refuse(ControlError::ExtraArgument, args[next]);
    }
    // Adding and describing share one With call, so the reply shows the plan with the new fault in
    // it. Describe gets the time from the same monotonic clock that ParseSpan counted from.
    const std::string plan = bench_.With([&](Bench& b) {
        b.faults.Add(fault);
        return b.faults.Describe(b.clock.Monotonic());
    });
    return Ok("faults: " + plan);
}

}  // namespace

std::string ControlErrorText(ControlError error) {
    // Has no default label, so compilers that check enum switches can point out an error added
    // without a text. The return after the switch serves values outside the enumerators.
    switch (error) {
        case ControlError::UnknownCommand:
            return "unknown command (try help)";
        case ControlError::MissingArgument:
            return "an argument is missing";
        case ControlError::ExtraArgument:
            return "unexpected argument";
        case ControlError::BadNumber:
            return "not a valid number";
        case ControlError::BadSignal:
            return "no such signal (1-26)";
        case ControlError::BadQuantity:
            return "unknown quantity (frequency, k0u, k2u, voltage, harmonic, dip, overvoltage, "
                   "duration)";
        case ControlError::BadPhase:
            return "phase must be A, B or C";
        case ControlError::BadOrder:
            return "harmonic order must be 2-40";
        case ControlError::BadOnOff:
            return "say on or off";
        case ControlError::BadTime:
            return "expected: clock set YYYY-MM-DD HH:MM:SS | clock shift SECONDS | clock now | "
                   "clock start";
        case ControlError::BadFault:
            return "unknown fault (silence, busy, exception, checksum, drop, address, noise, "
                   "clear)";
        case ControlError::NoRecording:
            return "no recording has been started";
        case ControlError::BadExceptionCode:
            return "exception code must be 1-127";
        case ControlError::BadRecorder:
            return "no such recorder";
    }
    return "unknown error";
}

// In "recorder 2 signal 5" the second bench is chosen, first becomes 2, the command is "signal"
// and its argument "5". Without the prefix first stays 0 and recorder 1 is used.
ControlReply ControlCommands::Execute(std::string_view line) {
    const Args words = Split(line);
    if (words.empty()) {
        // A blank line is no error; its reply has an empty text, without even "ok".
        return {true, "", false};
    }
    std::size_t first = 0;
    // Needs at least one bench in the list, since front() of an empty vector is undefined.
    Bench* bench = benches_.front();
    if (Lower(words[0]) == "recorder") {
        const auto k = words.size() > 1 ? Number<int>(words[1]) : std::nullopt;
        // K counts from 1. The refusal tells how many recorders there are, preceded by the word
        // given if there was one: "5, there are 2".
        if (!k || *k < 1 || static_cast<std::size_t>(*k) > benches_.size()) {
            return Refuse(ControlError::BadRecorder,
                          (words.size() > 1 ? words[1] + ", " : std::string()) + "there are " +
                              std::to_string(benches_.size()));
        }
        if (words.size() < 3) {
            return Refuse(ControlError::MissingArgument);
        }
        bench = benches_[static_cast<std::size_t>(*k - 1)];
        first = 2;
    }
    // Just the command word is lower-cased here. The arguments keep their case, because handlers
    // quote them back in replies and lower them on their own where it matters.
    return Session(*bench, benches_)
        .Run(Lower(words[first]),
             Args(words.begin() + static_cast<std::ptrdiff_t>(first) + 1, words.end()));
}

// The whole line is put together within one With call rather than one per field. The fields are
// "name=value" with blanks between them, and "start" appears only while there is a recording.
std::string StatusLine(Bench& bench) {
    return bench.With([](Bench& b) {
        const RecorderStatus s = b.recorder.Status();
        const auto yes = [](bool v) { return v ? "yes" : "no"; };
        std::string text = "mode=" + std::to_string(s.mode);
        text += std::string(" logged-in=") + yes(s.loggedIn);
        text += std::string(" busy=") + yes(s.busy);
        text += " clock=" + FormatTime(s.clockSeconds);
        // Counted from 1, so the number can be given back to the signal command unchanged.
        text += " signal=" + std::to_string(b.calibrator.Selected() + 1);
        text += std::string(" recording=") + yes(s.recording);
        if (s.recording) {
            text += " start=" + FormatTime(s.recordingStart);
        }
        text += " events=" + std::to_string(s.events);
        text += std::string(" autoplay=") + (b.recorder.AutoPlay() ? "on" : "off");
        text += std::string(" noise=") + (b.measuring.Noise() ? "on" : "off");
        text += " faults=" + b.faults.Describe(b.clock.Monotonic());
        text += " latency=" + std::to_string(b.replyLatency.count()) + "ms";
        text += " last=" + b.lastRequest;
        return text;
    });
}

}  // namespace emu
