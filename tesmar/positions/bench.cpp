/*
 * Checks the bench settings, builds the positions and their lines from them, and tracks which
 * positions take part in the runs. BenchProblems gathers operator texts, and the Bench constructor
 * refuses settings for which it returns any. Positions on one port share a single RecorderLine
 * owned by the bench, and their sessions prompt through the bench's BenchOperator, which merges
 * their wait cursor requests. The pointers that Positions, Running and Position hand out are owned
 * by the bench and must not outlive it.
 */
#include "tesmar/positions/bench.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "tesmar/positions/line_capacity.h"

namespace tesmar {

namespace {

// The arguments must match the pattern's conversions, so strings are passed as c_str(). Text
// beyond 511 bytes is cut off.
template <typename... Args>
std::string Format(const char* pattern, Args... args) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

}  // namespace

LineSettings LineOf(const ConnectionSettings& connection) {
    if (std::optional<LineSettings> line = ParseLineSettings(ConnectionString(connection))) {
        return *line;
    }
    // A speed that is no number: the port, and a speed no line has.
    LineSettings line;
    line.port = connection.comPort;
    line.baud = 0;
    return line;
}

std::vector<std::string> BenchProblems(const std::vector<PositionSettings>& positions) {
    std::vector<std::string> problems;
    if (positions.empty() || positions.size() > static_cast<std::size_t>(kMaxPositions)) {
        problems.push_back(Format("На стенде может быть от 1 до %d мест.", kMaxPositions));
        return problems;
    }
    // Works on a sorted copy so the texts come out in position order. The sort is stable, so of
    // two entries with the same number the one given later is reported as the duplicate.
    // firstOnLine points into this vector, which must not change after the sort.
    std::vector<PositionSettings> ordered = positions;
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.number < b.number; });
    std::set<int> numbers;
    // Per port: the first position on it with its speed, and the addresses taken.
    std::map<std::string, const PositionSettings*> firstOnLine;
    std::map<std::pair<std::string, std::int32_t>, int> addresses;
    std::map<std::string, int> positionsOnLine;
    for (const PositionSettings& position : ordered) {
        if (position.number < 1 || position.number > kMaxPositions) {
            problems.push_back(Format("Номер места %d: места нумеруются от 1 до %d.",
                                      position.number, kMaxPositions));
            // Each continue limits a position to one text and keeps it out of the later checks;
            // one rejected here claims no number, port or address.
            continue;
        }
        if (!numbers.insert(position.number).second) {
            problems.push_back(Format("Место %d задано дважды.", position.number));
            continue;
        }
        const ConnectionSettings& c = position.connection;
        if (!ParseLineSettings(ConnectionString(c))) {
            problems.push_back(
                PositionText(position.number, Format("линию %s со скоростью \"%s\" не открыть.",
                                                     c.comPort.c_str(), c.bitRate.c_str())));
            continue;
        }
        // The first position to get this far fixes the line's speed, and later ones on the port
        // are compared with it.
        const auto [first, fresh] = firstOnLine.emplace(c.comPort, &position);
        if (!fresh && first->second->connection.bitRate != c.bitRate) {
            problems.push_back(PositionText(
                position.number,
                Format("линия %s уже задана со скоростью %s (место %d).", c.comPort.c_str(),
                       first->second->connection.bitRate.c_str(), first->second->number)));
            continue;
        }
        // Addresses are compared as ModbusAddressOf returns them, and only within one port, so the
        // same address may be used on different lines.
        const std::int32_t address = ModbusAddressOf(c.modbusAddress);
        const auto [taken, freeAddress] =
            addresses.emplace(std::pair(c.comPort, address), position.number);
        if (!freeAddress) {
            problems.push_back(
                PositionText(position.number, Format("адрес %d на линии %s уже занят местом %d.",
                                                     address, c.comPort.c_str(), taken->second)));
            continue;
        }
        ++positionsOnLine[c.comPort];
    }
    // Only positions that passed every check above are counted towards the line's load.
    for (const auto& [port, count] : positionsOnLine) {
        if (auto problem = LineCapacityProblem(LineOf(firstOnLine.at(port)->connection), count)) {
            problems.push_back(*problem);
        }
    }
    return problems;
}

std::string PositionText(int number, const std::string& text) {
    return Format("Место %d: ", number) + text;
}

BenchPosition::BenchPosition(const PositionSettings& settings, RecorderLine& line,
                             OperatorPrompts& prompts)
    : settings_(settings), session_(line, prompts, record) {}

void BenchPosition::LeaveOut() {
    state_ = PositionState::LeftOut;
}

void BenchPosition::TakeOut(std::string fault) {
    state_ = PositionState::TakenOut;
    fault_ = std::move(fault);
}

void BenchPosition::PutBack() {
    // Only the state and the fault text are reset; the record, steps and signal states stay as
    // they were.
    state_ = PositionState::Running;
    fault_.clear();
}

void BenchOperator::SetWaitCursor(bool on) {
    // Counts requests and forwards only the first on and the last off. With two positions waiting,
    // the first release takes the count from 2 to 1 and the cursor stays; the second reaches 0 and
    // clears it. A release without a matching request is ignored.
    if (on && waiting_++ == 0) {
        prompts_.SetWaitCursor(true);
    } else if (!on && waiting_ > 0 && --waiting_ == 0) {
        prompts_.SetWaitCursor(false);
    }
}

Bench::Bench(std::vector<PositionSettings> positions, OperatorPrompts& prompts,
             const LineMaker& makeLine)
    : operator_(prompts) {
    // Checked before any line is made. The check also guarantees one speed per port, so the first
    // position's settings can open the line for all the others on it.
    if (!BenchProblems(positions).empty()) {
        throw std::invalid_argument("bench settings that do not pass their checks");
    }
    std::stable_sort(positions.begin(), positions.end(),
                     [](const auto& a, const auto& b) { return a.number < b.number; });
    for (const PositionSettings& settings : positions) {
        // The lookup inserts a null pointer for a new port, so makeLine runs once per port.
        auto& line = lines_[settings.connection.comPort];
        if (!line) {
            line = makeLine(LineOf(settings.connection));
        }
        positions_.push_back(std::make_unique<BenchPosition>(settings, *line, operator_));
    }
}

std::vector<BenchPosition*> Bench::Positions() const {
    std::vector<BenchPosition*> all;
    for (const auto& position : positions_) {
        all.push_back(position.get());
    }
    return all;
}

std::vector<BenchPosition*> Bench::Running() const {
    std::vector<BenchPosition*> running;
    for (const auto& position : positions_) {
        if (position->Runs()) {
            running.push_back(position.get());
        }
    }
    return running;
}

BenchPosition* Bench::Position(int number) const {
    for (const auto& position : positions_) {
        if (position->Number() == number) {
            return position.get();
        }
    }
    return nullptr;
}

RecorderLine& Bench::Line(const std::string& port) const {
    // A port that no position uses makes at() throw std::out_of_range.
    return *lines_.at(port);
}

std::vector<std::string> SerialNumberProblems(const Bench& bench) {
    std::vector<std::string> problems;
    std::map<std::int32_t, int> seen;
    for (const BenchPosition* position : bench.Running()) {
        const std::int32_t serial = position->record.serialNumber;
        if (serial < 0) {
            continue;  // not identified yet
        }
        // The map keeps the first position with a serial number, so if positions 1, 3 and 5 share
        // one, the texts for 3 and 5 both name position 1.
        const auto [first, fresh] = seen.emplace(serial, position->Number());
        if (!fresh) {
            problems.push_back(PositionText(
                position->Number(),
                Format("регистратор Зав.№%05d уже стоит на месте %d.", serial, first->second)));
        }
    }
    return problems;
}

}  // namespace tesmar
