#include "tesmar/journal/finished_verification.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <utility>

#include "tesmar/protocol/record_file.h"
#include "tesmar/registry/failed_checks.h"

namespace tesmar {
namespace {

std::string LoginName() {
    if (const char* login = ::getlogin(); login != nullptr) {
        return login;
    }
    if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr) {
        return user->pw_name;
    }
    return std::to_string(::geteuid());
}

Verdict VerdictOf(const RecordFile& file) {
    if (!file.steps.climateOk) {
        return Verdict::NoResult;
    }
    return FailedChecks({file.record, file.steps, file.states}).empty() ? Verdict::Passed
                                                                        : Verdict::Failed;
}

}  // namespace

BenchIdentity ThisBench() {
    char host[HOST_NAME_MAX + 1] = {};
    ::gethostname(host, sizeof host - 1);
    return {host, LoginName()};
}

NewJournalEntry FinishedVerification(std::string record, std::string protocol,
                                     std::string protocolName, const BenchIdentity& bench) {
    const RecordFile file = ParseRecordFile(record);
    NewJournalEntry entry;
    entry.serialNumber = file.record.serialNumber;
    entry.kind = file.record.kind;
    entry.verifiedAt = file.localTime;
    entry.verdict = VerdictOf(file);
    entry.record = std::move(record);
    entry.protocol = std::move(protocol);
    entry.protocolName = std::move(protocolName);
    entry.bench = bench.bench;
    entry.loggedInAs = bench.loggedInAs;
    return entry;
}

}  // namespace tesmar
