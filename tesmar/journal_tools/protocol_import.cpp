/*
 * Feeds the pairs of a folder scan into the journal one at a time and tallies the outcome. The
 * constructor first turns the scan's own problems into refusals, then each Step takes the next
 * pair. A refusal goes into two lists together, as a line of text in refused and with its reason
 * in refusals.
 */
#include "tesmar/journal_tools/protocol_import.h"

#include "tesmar/protocol/record_file.h"
#include "tesmar/registry/text_file.h"

namespace tesmar {

ProtocolImport::ProtocolImport(Journal& journal, ProtocolFolderScan scan, BenchIdentity bench)
    : journal_(journal), scan_(std::move(scan)), bench_(std::move(bench)) {
    report_.refused = scan_.problems;
    for (const std::string& problem : scan_.problems) {
        // Splits the scan's text at its first ": ", so "/data/a: Input/output error" becomes the
        // folder "/data/a" and the detail "Input/output error"; without a separator the whole text
        // is taken as the folder.
        report_.refusals.push_back(
            {problem.substr(0, problem.find(": ")), ImportRefusal::Reason::FolderUnreadable,
             problem.find(": ") == std::string::npos ? ""
                                                     : problem.substr(problem.find(": ") + 2)});
    }
    for (const std::filesystem::path& record : scan_.recordsWithoutProtocol) {
        report_.refused.push_back(record.string() + ": no protocol (.htm) beside it");
        report_.refusals.push_back({record, ImportRefusal::Reason::NoProtocol, ""});
    }
}

void ProtocolImport::Step() {
    if (Done()) {
        return;
    }
    const ProtocolPair& pair = scan_.pairs[next_++];
    try {
        const bool added = journal_.Add(
            FinishedVerification(ReadTextFile(pair.record), ReadTextFile(pair.protocol),
                                 pair.protocol.filename().string(), bench_));
        ++(added ? report_.added : report_.alreadyThere);
    } catch (const RegistryError& e) {  // a file that cannot be read; the message names it
        report_.refused.push_back(e.what());
        report_.refusals.push_back({pair.record, ImportRefusal::Reason::Unreadable, e.what()});
    } catch (const RecordFileError& e) {
        report_.refused.push_back(pair.record.string() + ": " + e.what());
        report_.refusals.push_back({pair.record, ImportRefusal::Reason::Unreadable, e.what()});
    } catch (const JournalError& e) {
        // An unreachable journal says nothing about this pair and would stop the next ones as
        // well, so the error goes to the caller instead of being counted as a refusal.
        if (e.code() == JournalErrorCode::Unreachable) {
            throw;
        }
        report_.refused.push_back(pair.record.string() + ": " + e.what());
        report_.refusals.push_back({pair.record, ImportRefusal::Reason::NotTaken, e.what()});
    }
}

}  // namespace tesmar
