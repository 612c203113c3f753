#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tesmar/checks/completion.h"
#include "tesmar/journal/finished_verification.h"
#include "tesmar/positions/bench.h"
#include "tesmar/protocol/protocol_writer.h"

namespace tesmar {

// How a bench finishes: where the protocols go and who takes the journal entries.
struct BenchFinishSettings {
    // The files' folder, clock, shell and PDF, as for one recorder; its prompts are the bench's
    // one operator.
    const ProtocolEnvironment& protocol;
    // Takes a position's journal entry; the operator's message back, empty when there is nothing
    // to say. None: no journal is kept. Called where Finish does its work.
    std::function<std::string(const NewJournalEntry& entry)> journal = {};
    BenchIdentity bench = {};  // the computer and its user
    std::string runId;         // the run's id (NewBenchRunId), shared by its entries
};

// Finish for every position of the bench, running or not (one left out after a manual check or
// taken out during a run gets its protocol of what it has): one final protocol, record file, PDF
// and journal entry each, through the Finish of one recorder over the position's own record,
// results and signal states, so each protocol is the one a single run with the same inputs and
// readings writes. A position's messages name it ("Место N: "); a bench of one is the single
// recorder, unnamed, and its entry carries no run. Its entry carries the run's id and the
// position. The procedures are run one after another, as the operator answers each.
class BenchFinish {
public:
    BenchFinish(Bench& bench, const BenchFinishSettings& settings);
    BenchFinish(const BenchFinish&) = delete;
    BenchFinish& operator=(const BenchFinish&) = delete;
    ~BenchFinish();

    // One per position, in number order.
    std::vector<FinishProcedure*> Procedures() const;
    FinishProcedure& Of(int number) const;

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace tesmar
