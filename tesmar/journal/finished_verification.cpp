/*
 * Builds the journal entry of a finished verification, either from values in memory or from the
 * protocol and the record file beside it. The way from files reads both texts, parses the record
 * and joins the in-memory way, so the verdict is worked out by the same rules both times. The
 * texts are moved into the entry.
 */
#include "tesmar/journal/finished_verification.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <utility>

#include "tesmar/core/verdict.h"
#include "tesmar/protocol/protocol_writer.h"
#include "tesmar/protocol/record_file.h"

namespace tesmar {
namespace {

std::string LoginName() {
    // getlogin answers null when there is no login on a terminal, for instance in a service; the
    // effective user's account name comes next, and its number if no account entry is found.
    if (const char* login = ::getlogin(); login != nullptr) {
        return login;
    }
    if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr) {
        return user->pw_name;
    }
    return std::to_string(::geteuid());
}

std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (!in.good() && !in.eof()) {
        throw RecordFileError(file.string() + ": cannot be read");
    }
    if (!in.is_open()) {
        throw RecordFileError(file.string() + ": cannot be opened");
    }
    return bytes;
}

}  // namespace

Verdict JournalVerdict(const VerificationRecord& record, const SignalStateTable& states,
                       const StepResults& steps) {
    const VerificationVerdict verdict(record, states, steps, record.kind);
    // Asked first because Passed is also false when the climate was out of norm, which would turn
    // no result into a failure.
    if (!verdict.Judged()) {
        return Verdict::NoResult;
    }
    return verdict.Passed() ? Verdict::Passed : Verdict::Failed;
}

BenchIdentity ThisBench() {
    // The zeroed array and the size less one keep a final null even if the host name is cut to
    // fit.
    char host[HOST_NAME_MAX + 1] = {};
    ::gethostname(host, sizeof host - 1);
    return {host, LoginName(), std::nullopt};
}

NewJournalEntry FinishedVerification(std::string record, std::string protocol,
                                     std::string protocolName, const BenchIdentity& bench) {
    // Parsed before the text is moved on, so the entry keeps the same text the verdict comes from.
    const RecordFile file = ParseRecordFile(record);
    return FinishedVerification(file.record, file.states, file.steps, file.localTime,
                                std::move(record), std::move(protocol), std::move(protocolName),
                                bench);
}

NewJournalEntry FinishedVerification(const VerificationRecord& record,
                                     const SignalStateTable& states, const StepResults& steps,
                                     const LocalTime& moment, std::string recordText,
                                     std::string protocol, std::string protocolName,
                                     const BenchIdentity& bench) {
    NewJournalEntry entry;
    entry.serialNumber = record.serialNumber;
    entry.kind = record.kind;
    entry.verifiedAt = moment;
    entry.verdict = JournalVerdict(record, states, steps);
    entry.record = std::move(recordText);
    entry.protocol = std::move(protocol);
    entry.protocolName = std::move(protocolName);
    entry.bench = bench.bench;
    entry.loggedInAs = bench.loggedInAs;
    entry.run = bench.run;
    return entry;
}

NewJournalEntry FinishedVerificationFiles(const std::filesystem::path& protocol,
                                          const BenchIdentity& bench) {
    return FinishedVerification(FileBytes(RecordFileBeside(protocol)), FileBytes(protocol),
                                protocol.filename().string(), bench);
}

}  // namespace tesmar
