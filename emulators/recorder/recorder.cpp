/*
 * Emulates the recorder behind the Modbus line: requests are checked against the login, the
 * operating mode and the register map, and answered with words or an exception code. Request
 * methods first call CatchUp, which logs a due event, and then refuse while Busy. Settings written
 * to stored_ are used for a recording when ChangeMode starts it and fixes its start time; from
 * then on RecordingRunning decides whether events reach the log. Measured values are taken afresh
 * from the calibrator's output for each accepted read.
 */
#include "emulators/recorder/recorder.h"

#include <algorithm>
#include <cmath>

namespace emu {
namespace {

using Words = std::vector<std::uint16_t>;

// The event configuration memory the recorder keeps, 0x1000..0x11FF of its block.
constexpr std::uint16_t kEventConfigFirst = tesmar::kEventConfigurationOffsets[0];
constexpr std::uint16_t kEventConfigWords = 0x200;
// Event blocks n of the log are addressed below this.
constexpr std::uint32_t kEventLogBlockLimit = 0x10000;

constexpr std::uint16_t kMaxRegisters = tesmar::kMaxReadRegisters;
constexpr std::int64_t kSecondsPerDay = 86400;

// The ranges are half open, so neighbours do not overlap: registers 2-3 against 4-5 end in 4 < 4,
// which is false. The 32-bit parameters keep a sum near 0xFFFF from wrapping.
bool Overlaps(std::uint32_t first, std::uint32_t count, std::uint32_t otherFirst,
              std::uint32_t otherCount) {
    return first < otherFirst + otherCount && otherFirst < first + count;
}

// In a block of 0x200 words at 0x1000, offset 0x11FF has room for one word (0x1200 <= 0x1200) but
// not for two.
bool Within(std::uint32_t first, std::uint32_t count, std::uint32_t blockFirst,
            std::uint32_t blockCount) {
    return first >= blockFirst && first + count <= blockFirst + blockCount;
}

// A measured quantity as its register carries it: hundredths, held inside 16 bits.
std::uint16_t Hundredths(double value) {
    // 230.5 becomes 23050. Anything above 655.35 stays at 65535 instead of wrapping to a small
    // number, and a negative value becomes 0.
    return static_cast<std::uint16_t>(
        std::lround(std::clamp(value * tesmar::kMeasuredValueScale, 0.0, 65535.0)));
}

Words MainBlock(const Measured& m) {
    // Words that get no quantity below stay 0, so a read across them still succeeds.
    Words w(tesmar::kMainBlockCount, 0);
    w[tesmar::kMainWordFrequency] = Hundredths(m.frequency);
    w[tesmar::kMainWordK0u] = Hundredths(m.k0u);
    w[tesmar::kMainWordK2u] = Hundredths(m.k2u);
    for (int k = 0; k < kPhases; ++k) {
        w[tesmar::kMainWordVoltageA + k] = Hundredths(m.volts[k]);
    }
    return w;
}

Words HarmonicBlock(const HarmonicFactors& factors) {
    Words w;
    for (double f : factors) {
        w.push_back(Hundredths(f));
    }
    return w;
}

// There is no bounds check here: the caller must have accepted the range with Within, or the
// iterators leave the block.
Answer Slice(const Words& block, std::uint16_t from, std::uint16_t count) {
    return Answer::Words(Words(block.begin() + from, block.begin() + from + count));
}

}  // namespace

Recorder::Recorder(const RecorderSettings& settings, const tesmar::Clock& clock,
                   Calibrator& calibrator, MeasuringUnit& measuring)
    : settings_(settings),
      monotonic_(clock),
      calibrator_(calibrator),
      measuring_(measuring),
      clock_(clock),
      eventConfig_(kEventConfigWords, 0) {
    // The registers the wizard writes for the measurements and a recording, kept as written.
    for (int i = 0; i < tesmar::kDipsProgrammeNameCount; ++i) {
        // The keys of stored_ are also the list of plain registers that exist: HoldingValue and
        // CheckWrite refuse an address without an entry, so each register needs its 0 from this
        // constructor. The mode, clock and password registers have state of their own and stay out
        // of the map.
        stored_[static_cast<std::uint16_t>(tesmar::kRegDipsProgrammeName + i)] = 0;
    }
    for (const int a : tesmar::kRegRecordingZeroWords) {
        stored_[static_cast<std::uint16_t>(a)] = 0;
    }
    for (const int a :
         {tesmar::kRegNominalVoltage, tesmar::kRegClockDay, tesmar::kRegConnectionScheme}) {
        stored_[static_cast<std::uint16_t>(a)] = 0;
    }
    for (const int pair : tesmar::kRegRecordingZeroPairs) {
        stored_[static_cast<std::uint16_t>(pair)] = 0;
        stored_[static_cast<std::uint16_t>(pair + 1)] = 0;
    }
    stored_[tesmar::kRegRecordingStart] = 0;
    stored_[tesmar::kRegRecordingStart + 1] = 0;
}

bool Recorder::Busy() const {
    return monotonic_.Monotonic() < busyUntil_;
}

bool Recorder::RecordingRunning() const {
    return mode_ == tesmar::kOperatingModeWork && recording_ &&
           clock_.Seconds() >= recording_->start;
}

// An armed event is logged at the first call after the start time has passed, not by a timer.
// Setting played keeps later calls from logging it again; while the calibrator has no event to
// give, played stays false and a later one still counts.
void Recorder::CatchUp() {
    if (!autoPlay_ || !RecordingRunning() || recording_->played) {
        return;
    }
    if (const auto event = calibrator_.Event()) {
        log_.Add(measuring_.Take(*event));
        recording_->played = true;
    }
}

bool Recorder::Play(const VoltageEvent& event) {
    // Catching up first puts a due automatic event into the log ahead of this one. Afterwards it
    // would be lost, since played is set below.
    CatchUp();
    if (!RecordingRunning()) {
        return false;
    }
    log_.Add(measuring_.Take(event));
    recording_->played = true;
    return true;
}

std::optional<std::uint16_t> Recorder::HoldingValue(std::uint16_t address) const {
    const auto clockBits = static_cast<std::uint32_t>(clock_.Seconds());
    switch (address) {
        case tesmar::kRegSerialNumber:
            return static_cast<std::uint16_t>(settings_.serialNumber >> 16);
        case tesmar::kRegSerialNumber + 1:
            return static_cast<std::uint16_t>(settings_.serialNumber & 0xFFFF);
        case tesmar::kRegPassword:
        case tesmar::kRegPassword + 1:
            // After a login attempt these are the accepted password or the rejection words; before
            // the first attempt they are 0.
            return passwordAnswer_[address - tesmar::kRegPassword];
        case tesmar::kRegOperatingMode:
            return mode_;
        case tesmar::kRegClock:
            return static_cast<std::uint16_t>(clockBits >> 16);
        case tesmar::kRegClock + 1:
            return static_cast<std::uint16_t>(clockBits & 0xFFFF);
        default:
            break;
    }
    const auto it = stored_.find(address);
    if (it == stored_.end()) {
        return std::nullopt;
    }
    return it->second;
}

Answer Recorder::ReadHoldingNow(std::uint16_t first, std::uint16_t count) const {
    // A count of 0 passes and gives no words, so WriteRead can be used with nothing to read.
    // ReadHolding refuses 0 itself.
    if (count > kMaxRegisters) {
        return Answer::Refused(exception_code::kIllegalValue);
    }
    Words words;
    // The 32-bit counter makes a range past 0xFFFF end in a refusal instead of wrapping to
    // register 0. One unknown register refuses the whole read.
    for (std::uint32_t a = first; a < std::uint32_t{first} + count; ++a) {
        const auto value = a <= 0xFFFF ? HoldingValue(static_cast<std::uint16_t>(a)) : std::nullopt;
        if (!value) {
            return Answer::Refused(exception_code::kIllegalAddress);
        }
        words.push_back(*value);
    }
    return Answer::Words(std::move(words));
}

Answer Recorder::ReadHolding(std::uint16_t first, std::uint16_t count) {
    CatchUp();
    if (Busy()) {
        return Answer::Refused(exception_code::kBusy);
    }
    if (count == 0) {
        return Answer::Refused(exception_code::kIllegalValue);
    }
    return ReadHoldingNow(first, count);
}

// Returns 0 when the write may go ahead, otherwise the exception code. It changes nothing, so
// WriteRead can judge the whole request before it stores the first value.
std::uint8_t Recorder::CheckWrite(std::uint16_t first, const Words& values) const {
    if (!loggedIn_) {
        return exception_code::kIllegalFunction;
    }
    const std::uint32_t end = std::uint32_t{first} + values.size();
    // The clock is set as a whole; half a time would be a wrong time.
    if (Overlaps(first, values.size(), tesmar::kRegClock, 2) &&
        !Within(tesmar::kRegClock, 2, first, values.size())) {
        return exception_code::kIllegalAddress;
    }
    for (std::uint32_t a = first; a < end; ++a) {
        const std::uint16_t v = values[a - first];
        if (a == tesmar::kRegOperatingMode) {
            // The mode can only advance by one step, and the last mode wraps to 0: from mode 0
            // only a 1 is accepted, and writing the current mode again is refused.
            if (v != (mode_ + 1) % tesmar::kOperatingModeCount) {
                return exception_code::kIllegalValue;
            }
        } else if (a != tesmar::kRegClock && a != tesmar::kRegClock + 1 && !stored_.contains(a)) {
            return exception_code::kIllegalAddress;
        }
    }
    return 0;
}

void Recorder::ChangeMode(std::uint16_t mode) {
    mode_ = mode;
    if (mode_ != tesmar::kOperatingModeWork) {
        // Stopping a recording and clearing it takes the recorder a while. Starting one does
        // not: the wizard reads the mode back at once after starting and must see 1.
        busyUntil_ = monotonic_.Monotonic() + settings_.busyAfterModeChange;
        // No more events are logged from here on, but the log itself stays readable until the next
        // start clears it.
        recording_.reset();
        return;
    }
    // A new recording forgets the previous one's events.
    log_.Clear();
    // Day 1 and minute 90 give 86400 + 5400 = 91800 seconds since 2000-01-01. Writing these
    // registers later does not move a recording that has already started.
    recording_ = Recording{stored_[tesmar::kRegClockDay] * kSecondsPerDay +
                           stored_[tesmar::kRegRecordingStart] * 60};
}

void Recorder::WritePassword(const Words& values) {
    const std::uint32_t written = (std::uint32_t{values[0]} << 16) | values[1];
    // A wrong password also ends a login that was in force.
    loggedIn_ = written == settings_.password;
    if (loggedIn_) {
        passwordAnswer_ = {values[0], values[1]};
    } else {
        passwordAnswer_ = {tesmar::kPasswordRejectedWord, tesmar::kPasswordRejectedWord};
    }
}

Answer Recorder::WriteRead(std::uint16_t writeFirst, const Words& values, std::uint16_t readFirst,
                           std::uint16_t readCount) {
    CatchUp();
    if (Busy()) {
        return Answer::Refused(exception_code::kBusy);
    }
    if (values.empty() || values.size() > kMaxRegisters ||
        std::uint32_t{writeFirst} + values.size() > 0x10000) {
        return Answer::Refused(exception_code::kIllegalValue);
    }
    // A request whose read part would be refused changes nothing either.
    if (const Answer check = ReadHoldingNow(readFirst, readCount); check.IsRefusal()) {
        return check;
    }
    // The password is handled apart from CheckWrite, which refuses every write while nobody is
    // logged in. It must be written whole and alone, because WritePassword takes exactly two
    // words.
    if (Overlaps(writeFirst, values.size(), tesmar::kRegPassword, 2)) {
        if (writeFirst != tesmar::kRegPassword || values.size() != 2) {
            return Answer::Refused(exception_code::kIllegalAddress);
        }
        WritePassword(values);
    } else {
        if (const std::uint8_t refusal = CheckWrite(writeFirst, values)) {
            return Answer::Refused(refusal);
        }
        for (std::size_t i = 0; i < values.size(); ++i) {
            const auto a = static_cast<std::uint16_t>(writeFirst + i);
            if (a == tesmar::kRegClock) {
                // values[i + 1] exists because CheckWrite has refused any write of half the clock.
                // The extra step of i skips the low word, which would otherwise be stored as a
                // plain register.
                const std::uint32_t bits = (std::uint32_t{values[i]} << 16) | values[i + 1];
                // The 32 bits are taken as signed, so 0xFFFFFFFF means one second before 2000.
                clock_.Set(static_cast<std::int32_t>(bits));
                ++i;
            } else if (a == tesmar::kRegOperatingMode) {
                ChangeMode(values[i]);
            } else {
                stored_[a] = values[i];
            }
        }
    }
    // Reads again to show the new values. Busy was tested only at the top, so a mode change that
    // makes the recorder busy still gets its own reply.
    return ReadHoldingNow(readFirst, readCount);
}

Identification Recorder::Identify() {
    CatchUp();
    if (Busy()) {
        return {exception_code::kBusy, {}};
    }
    return {0, {tesmar::kRecorderFamily, settings_.model, 0, 0, 0, 0, settings_.serialNumber}};
}

Answer Recorder::ReadMeasured(std::uint16_t first, std::uint16_t count) {
    CatchUp();
    if (Busy()) {
        return Answer::Refused(exception_code::kBusy);
    }
    if (count == 0 || count > kMaxRegisters) {
        return Answer::Refused(exception_code::kIllegalValue);
    }
    // Any stored value other than the triangle one is measured as a star connection.
    const Scheme scheme = stored_[tesmar::kRegConnectionScheme] == tesmar::kConnectionSchemeTriangle
                              ? Scheme::Triangle
                              : Scheme::Star;
    // A range must lie inside a single block; one that crosses an edge is refused as an illegal
    // address.
    if (Within(first, count, tesmar::kRegMainBlock, tesmar::kMainBlockCount)) {
        const Measured m = measuring_.Take(calibrator_.Output(), scheme);
        return Slice(MainBlock(m), first - tesmar::kRegMainBlock, count);
    }
    for (int k = 0; k < kPhases; ++k) {
        if (Within(first, count, tesmar::kRegHarmonicsPhases[k], kHarmonicOrders)) {
            const Measured m = measuring_.Take(calibrator_.Output(), scheme);
            return Slice(HarmonicBlock(m.harmonics[k]), first - tesmar::kRegHarmonicsPhases[k],
                         count);
        }
    }
    return Answer::Refused(exception_code::kIllegalAddress);
}

Answer Recorder::WriteBlock(std::uint32_t block, std::uint16_t offset, const Words& values) {
    CatchUp();
    if (Busy()) {
        return Answer::Refused(exception_code::kBusy);
    }
    if (!loggedIn_) {
        return Answer::Refused(exception_code::kIllegalFunction);
    }
    if (values.empty()) {
        return Answer::Refused(exception_code::kIllegalValue);
    }
    // Within also limits the number of values, so the copy below cannot run past eventConfig_.
    if (block != tesmar::kBlockEventConfiguration ||
        !Within(offset, values.size(), kEventConfigFirst, kEventConfigWords)) {
        return Answer::Refused(exception_code::kIllegalAddress);
    }
    std::copy(values.begin(), values.end(), eventConfig_.begin() + (offset - kEventConfigFirst));
    return Answer::Words({});
}

Answer Recorder::ReadBlock(std::uint32_t block, std::uint16_t offset, std::uint16_t count) {
    CatchUp();
    if (Busy()) {
        return Answer::Refused(exception_code::kBusy);
    }
    if (count == 0 || count > kMaxRegisters) {
        return Answer::Refused(exception_code::kIllegalValue);
    }
    if (block == tesmar::kBlockEventConfiguration &&
        Within(offset, count, kEventConfigFirst, kEventConfigWords)) {
        return Slice(eventConfig_, offset - kEventConfigFirst, count);
    }
    // The lower bound is tested first because the unsigned subtraction would wrap for a smaller
    // block number.
    const bool eventBlock = block >= tesmar::kBlockEventLogFirst &&
                            block - tesmar::kBlockEventLogFirst < kEventLogBlockLimit;
    if (!eventBlock ||
        !Within(offset, count, tesmar::kEventLogOffset, tesmar::kEventLogBlockWords)) {
        return Answer::Refused(exception_code::kIllegalAddress);
    }
    const auto words = log_.Block(block - tesmar::kBlockEventLogFirst);
    if (!words) {
        // A well-formed address with nothing logged behind it gets a code of its own, so a reader
        // can tell the end of the log from a wrong address.
        return Answer::Refused(exception_code::kNoMoreData);
    }
    return Slice(*words, offset - tesmar::kEventLogOffset, count);
}

// Does not call CatchUp, so a due event is counted only after the next request. The recording flag
// is set from the mode change on, even before the start time.
RecorderStatus Recorder::Status() const {
    RecorderStatus s;
    s.mode = mode_;
    s.loggedIn = loggedIn_;
    s.busy = Busy();
    s.clockSeconds = clock_.Seconds();
    s.recording = mode_ == tesmar::kOperatingModeWork && recording_.has_value();
    s.recordingStart = recording_ ? recording_->start : 0;
    s.events = log_.Size();
    return s;
}

}  // namespace emu
